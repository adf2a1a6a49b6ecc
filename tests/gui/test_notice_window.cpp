/*
 * Checks the hardware notice, named typech, through the same program harness: which controls take
 * the keyboard, where each control stands and how it looks, what its message says, and which
 * clicks start the browser or close the window. A hidden label holds the address that 确定 opens,
 * and the message must end with that address's host in capitals. The click tests count browser
 * starts in the fake runtime's command lines and ask program_->forms whether the notice is still
 * loaded.
 */
#include <QLabel>
#include <QTest>
#include <QUrl>

#include "../support/program_test_case.h"
#include "app/vendor.h"
#include "platform/forms/form.h"

// The hardware notice: its skin, its two buttons and the vendor's addresses it holds.
class TestNoticeWindow : public ProgramTestCase {
    Q_OBJECT

  private slots:
    void keyboardStartsAtConfirm();
    void controlsStandWhereDesigned_data();
    void controlsStandWhereDesigned();
    void messageNamesTheSiteTheButtonOpens();
    void clicksReachTheButtonUnderThem_data();
    void clicksReachTheButtonUnderThem();

  private:
    platform::Form* ShowNotice() { return program_->Show(QStringLiteral("typech")); }
    // Gives an empty string when no label has that name, so a missing label fails a comparison
    // instead of crashing the test.
    QString LabelText(QWidget* notice, const char* name) {
        auto* label = notice->findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QString();
    }
};

// The notice takes the keyboard at 确定; 取消 is the other stop, and the labels take none.
void TestNoticeWindow::keyboardStartsAtConfirm() {
    platform::Form* notice = ShowNotice();
    QVERIFY(notice);
    // Focus starts on the 确定 plate, Image1, not on its caption.
    QCOMPARE(notice->focusWidget(), notice->findChild<QWidget*>(QStringLiteral("Image1")));
    for (QWidget* control : notice->findChildren<QWidget*>()) {
        // Each child whose name begins with Image is a button plate and takes tab focus; every
        // other child takes none.
        const bool plate = control->objectName().startsWith(QLatin1String("Image"));
        QCOMPARE(control->focusPolicy(), plate ? Qt::TabFocus : Qt::NoFocus);
    }
}

void TestNoticeWindow::controlsStandWhereDesigned_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("pixels");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<Qt::Alignment>("alignment");
    QTest::addColumn<bool>("hand");

    const QColor white(Qt::white);
    const QColor black(Qt::black);
    // The address label is hidden; an invalid QColor in its row skips the colour comparison below.
    QTest::newRow("address") << "Label_url" << QRect(8, 128, 185, 25) << false
                             << QString::fromLatin1(app::kHomePage) << QColor()
                             << Qt::Alignment(Qt::AlignLeft) << false;
    // An empty text skips the text comparison; messageNamesTheSiteTheButtonOpens checks the
    // message's words.
    QTest::newRow("message") << "Label4" << QRect(5, 48, 305, 89) << true << QString()
                             << QColor(Qt::red) << Qt::Alignment(Qt::AlignLeft) << false;
    QTest::newRow("title") << "Label3" << QRect(8, 4, 121, 15) << true << "软件提示" << black
                           << Qt::Alignment(Qt::AlignLeft) << false;
    // Each caption sits inside its plate, 225,154 against 224,152, so a click can land on either,
    // and both show the hand.
    QTest::newRow("cancel caption") << "Label2" << QRect(225, 154, 57, 17) << true << "取消"
                                    << white << Qt::Alignment(Qt::AlignHCenter) << true;
    QTest::newRow("confirm caption") << "Label1" << QRect(145, 154, 57, 17) << true << "确定"
                                     << white << Qt::Alignment(Qt::AlignHCenter) << true;
    QTest::newRow("cancel plate") << "Image2" << QRect(224, 152, 60, 20) << true << QString()
                                  << QColor() << Qt::Alignment() << true;
    QTest::newRow("confirm plate") << "Image1" << QRect(144, 152, 60, 20) << true << QString()
                                   << QColor() << Qt::Alignment() << true;
}

void TestNoticeWindow::controlsStandWhereDesigned() {
    QFETCH(QString, name);
    QFETCH(QRect, pixels);
    QFETCH(bool, visible);
    QFETCH(QString, text);
    QFETCH(QColor, color);
    QFETCH(Qt::Alignment, alignment);
    QFETCH(bool, hand);

    QWidget* notice = ShowNotice();
    auto* control = notice->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), pixels);
    QCOMPARE(control->isVisible(), visible);
    QCOMPARE(control->testAttribute(Qt::WA_SetCursor), hand);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        if (!text.isEmpty())
            QCOMPARE(label->text(), text);
        if (color.isValid())
            QCOMPARE(label->palette().color(QPalette::WindowText), color);
        // Only the horizontal bits are compared, so any vertical alignment passes.
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, alignment);
    }
}

// The hidden address is what "确定" opens; the message ends with its host, as the teacher
// would type it.
void TestNoticeWindow::messageNamesTheSiteTheButtonOpens() {
    QWidget* notice = ShowNotice();
    const QString address = LabelText(notice, "Label_url");
    QCOMPARE(address, QString::fromLatin1(app::kHomePage));
    const QUrl url(address);
    QVERIFY(url.isValid());
    // The address must be a bare site, http or https with no path beyond /, since the message
    // quotes only its host.
    QVERIFY(url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
    QVERIFY(!url.host().isEmpty());
    QVERIFY(url.path().isEmpty() || url.path() == QLatin1String("/"));
    QCOMPARE(
        LabelText(notice, "Label4"),
        QStringLiteral("无法获得硬件信息，请检查主机连线是否连接。如有问题请登陆澄翎官方网站：") +
            url.host().toUpper());

    const QFont font = notice->findChild<QLabel*>(QStringLiteral("Label4"))->font();
    QVERIFY(font.families().contains(QStringLiteral("Chengling Kai")));
    // 14.25 is compared exactly, as a floating point value.
    QCOMPARE(font.pointSizeF(), 14.25);
    QVERIFY(font.bold());
}

void TestNoticeWindow::clicksReachTheButtonUnderThem_data() {
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("browserStarts");
    QTest::addColumn<bool>("closes");

    // The plates span x 144 to 203 and 224 to 283, y 152 to 171, so 150,152, 203,165 and 260,171
    // are on their rims, while x 214 falls in the gap between them.
    QTest::newRow("确定 caption") << QPoint(172, 162) << 1 << 1 << false;
    // 确定 leaves the notice open, so each click starts the browser again.
    QTest::newRow("确定 twice") << QPoint(172, 162) << 2 << 2 << false;
    QTest::newRow("确定 plate, top rim") << QPoint(150, 152) << 1 << 1 << false;
    QTest::newRow("确定 plate, right rim") << QPoint(203, 165) << 1 << 1 << false;
    // 取消 unloads the notice and ends the program once, without starting the browser.
    QTest::newRow("取消 caption") << QPoint(252, 162) << 1 << 0 << true;
    QTest::newRow("取消 plate, bottom rim") << QPoint(260, 171) << 1 << 0 << true;
    QTest::newRow("message") << QPoint(100, 80) << 1 << 0 << false;
    QTest::newRow("title") << QPoint(30, 10) << 1 << 0 << false;
    // (60,140) lies inside the hidden address label, which takes no click.
    QTest::newRow("hidden address") << QPoint(60, 140) << 1 << 0 << false;
    QTest::newRow("between the buttons") << QPoint(214, 162) << 1 << 0 << false;
}

void TestNoticeWindow::clicksReachTheButtonUnderThem() {
    QFETCH(QPoint, position);
    QFETCH(int, clicks);
    QFETCH(int, browserStarts);
    QFETCH(bool, closes);

    QWidget* notice = ShowNotice();
    for (int i = 0; i < clicks; ++i)
        ClickAt(notice, position);
    const QString line = QLatin1String(app::kBrowserCommand) + QLatin1String(app::kHomePage);
    QCOMPARE(program_->runtime.commandLines, QStringList(browserStarts, line));
    // forms.Loaded gives null for typech exactly when the row expects the notice to close.
    QCOMPARE(program_->forms.Loaded(QStringLiteral("typech")) == nullptr, closes);
    QCOMPARE(notice->isVisible(), !closes);
    QCOMPARE(program_->runtime.programEnds, closes ? 1 : 0);
    // No row, whether it closes the notice or starts the browser, shows a message box.
    QVERIFY(program_->runtime.boxes.isEmpty());
}

QTEST_MAIN(TestNoticeWindow)
#include "test_notice_window.moc"
