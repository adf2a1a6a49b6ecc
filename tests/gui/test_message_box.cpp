#include <QAccessible>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include "platform/forms/message_box.h"
#include "platform/look/fonts.h"

// The program's message boxes: small fixed-size modal dialogs that the window manager offers no
// minimising, maximising or resizing for, with the program's icon, a plain OK button and the
// message in whole lines.
class TestMessageBox : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { platform::RegisterEmbeddedFonts(); }
    void boxIsSmallFixedAndPlain_data();
    void boxIsSmallFixedAndPlain();
    void longMessageKeepsTheBoxOnTheScreen();
};

void TestMessageBox::boxIsSmallFixedAndPlain_data() {
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("title");

    QTest::newRow("second copy") << QStringLiteral("程序已在运行！")
                                 << QStringLiteral("澄翎互动教学反馈系统");
    QTest::newRow("model set") << QStringLiteral("型号设置成功") << QStringLiteral("硬件设置");
    QTest::newRow("missing file")
        << QStringLiteral(
               "无法读取设置文件 /tmp/chengling-e2e-0a1b2c3d/program/sys/vorn09：文件"
               "不存在。\n只能使用主密码登录。")
        << QStringLiteral("硬件设置");
    QTest::newRow("no browser")
        << QStringLiteral("无法启动浏览器打开 http://www.chengling.com.cn：找不到 xdg-open。")
        << QStringLiteral("澄翎互动教学反馈系统");
}

void TestMessageBox::boxIsSmallFixedAndPlain() {
    QFETCH(QString, prompt);
    QFETCH(QString, title);

    platform::MessageBox box(prompt, title);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    QCOMPARE(box.windowTitle(), title);
    QCOMPARE(box.windowModality(), Qt::ApplicationModal);
    const Qt::WindowFlags flags = box.windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes: the window manager offers no resizing or maximising.
    QCOMPARE(box.minimumSize(), box.size());
    QCOMPARE(box.maximumSize(), box.size());
    QVERIFY2(box.width() >= 260, qPrintable(QString::number(box.width())));
    QVERIFY2(box.width() <= 500, qPrintable(QString::number(box.width())));

    QVERIFY(!box.windowIcon().pixmap(32).isNull());
    QPushButton* ok = box.okButton();
    QCOMPARE(ok->text(), QStringLiteral("确定"));
    QVERIFY(ok->icon().isNull());
    QVERIFY(ok->isDefault());

    // Every word of the message is there, in lines that the label does not wrap again; the text
    // starts at the box's margin, with no room kept for an icon beside it.
    const QLabel* message = box.message();
    QVERIFY(!message->wordWrap());
    QString shown = message->text();
    QCOMPARE(shown.remove(u'\n').remove(u' '), QString(prompt).remove(u'\n').remove(u' '));
    QCOMPARE(message->x(), box.layout()->contentsMargins().left());
    const QFontMetrics metrics(message->font());
    for (const QString& line : message->text().split(u'\n'))
        QVERIFY2(metrics.horizontalAdvance(line) <= message->width(), qPrintable(line));

    // A screen reader meets the box by its title, as an alert, whose text it reads with it,
    // whichever window the box stands over; the message is there once, as the box's text.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&box);
    QCOMPARE(accessible->role(), QAccessible::AlertMessage);
    QCOMPARE(accessible->text(QAccessible::Name), title);
    QCOMPARE(accessible->text(QAccessible::Description), QString());
    QStringList texts;
    for (int i = 0; i < accessible->childCount(); ++i) {
        if (accessible->child(i)->role() == QAccessible::StaticText)
            texts << accessible->child(i)->text(QAccessible::Name);
    }
    QCOMPARE(texts, QStringList{message->text()});

    ok->click();
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), int(QDialog::Accepted));
}

// A settings file in a deep folder: its path alone runs to many lines. The box and its 确定 stay
// on the screen; the message scrolls, and all of it is there.
void TestMessageBox::longMessageKeepsTheBoxOnTheScreen() {
    QString folder;
    for (int level = 0; level < 120; ++level)
        folder += QStringLiteral("/教学资料第%1学期备份文件夹").arg(level);
    const QString prompt =
        QStringLiteral("无法读取设置文件 %1/sys/vorn09：文件不存在。\n只能使用主密码登录。")
            .arg(folder);
    platform::MessageBox box(prompt, QStringLiteral("硬件设置"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    const QRect screen = box.screen()->availableGeometry();
    QVERIFY2(box.height() < screen.height(),
             qPrintable(QStringLiteral("%1 of %2").arg(box.height()).arg(screen.height())));
    QVERIFY(box.width() <= 500);
    QPushButton* ok = box.okButton();
    QVERIFY(ok->isVisible());
    QVERIFY(box.rect().contains(QRect(ok->mapTo(&box, QPoint()), ok->size())));

    QLabel* message = box.message();
    QString shown = message->text();
    QCOMPARE(shown.remove(u'\n').remove(u' '), QString(prompt).remove(u'\n').remove(u' '));
    QVERIFY(message->height() > box.height());
    auto* scroll = qobject_cast<QScrollArea*>(message->parentWidget()->parentWidget());
    QVERIFY(scroll);
    scroll->ensureVisible(0, message->height() - 1);
    QVERIFY(message->visibleRegion().boundingRect().bottom() >= message->height() - 1);

    ok->click();
    QCOMPARE(box.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestMessageBox)
#include "test_message_box.moc"
