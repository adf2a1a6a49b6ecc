#include <QApplication>
#include <QLabel>
#include <QTest>

#include "../support/program_fixture.h"
#include "app/vendor.h"
#include "platform/forms/form.h"

// The main window as the teacher meets it: its skin, its active areas and its start-up rule.
class TestMainWindow : public QObject {
    Q_OBJECT

  private slots:
    void init() { program_ = std::make_unique<ProgramFixture>(); }
    void cleanup() { program_.reset(); }

    void windowIsTheBorderlessSkin();
    void controlsStandWhereDesigned_data();
    void controlsStandWhereDesigned();
    void clicksReachTheAreaUnderThem_data();
    void clicksReachTheAreaUnderThem();
    void secondCopyEndsWithoutShowing();
    void browserThatCannotStartIsReported();

  private:
    QWidget* ShowMainWindow() { return program_->Show(QStringLiteral("Form1")); }

    std::unique_ptr<ProgramFixture> program_;
};

void TestMainWindow::windowIsTheBorderlessSkin() {
    QWidget* form1 = ShowMainWindow();
    QVERIFY(form1);
    QVERIFY(form1->isVisible());
    QCOMPARE(form1->size(), QSize(510, 367));
    QCOMPARE(form1->minimumSize(), form1->maximumSize());
    QVERIFY(form1->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(form1->windowTitle(), QStringLiteral("澄翎互动教学反馈系统"));
    QVERIFY(!form1->windowIcon().isNull());
    QVERIFY(!form1->isMinimized());
    const QRect screen = form1->screen()->availableGeometry();
    QCOMPARE(form1->geometry().center(), screen.center());
}

void TestMainWindow::controlsStandWhereDesigned_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("pixels");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<bool>("hand");
    QTest::addColumn<bool>("tabStop");  // the keyboard reaches the function there

    QTest::newRow("drag strip") << "Label7" << QRect(32, 0, 431, 30) << ""
                                << "" << false << false;
    QTest::newRow("logo area") << "Label_url" << QRect(48, 64, 409, 73) << ""
                               << "" << false << true;
    QTest::newRow("caption 1") << "Label1" << QRect(26, 304, 73, 25) << "互动课堂"
                               << "互动课堂" << false << false;
    QTest::newRow("caption 2") << "Label2" << QRect(124, 304, 73, 25) << "自由问答"
                               << "自由问答" << false << false;
    QTest::newRow("caption 3") << "Label3" << QRect(224, 304, 73, 25) << "标准考试"
                               << "标准考试" << false << false;
    QTest::newRow("caption 4") << "Label4" << QRect(326, 304, 73, 25) << "考试编辑"
                               << "考试编辑" << false << false;
    QTest::newRow("caption 5") << "Label5" << QRect(420, 304, 73, 25) << "设置查询"
                               << "设置查询" << false << false;
    QTest::newRow("version") << "Label6" << QRect(64, 336, 337, 25) << "版本号：V 5.01"
                             << "" << false << false;
    QTest::newRow("entry plate") << "Image1" << QRect(427, 333, 60, 20) << ""
                                 << "" << true << true;
    QTest::newRow("entry text") << "Label8" << QRect(427, 336, 60, 15) << "硬件设置"
                                << "硬件设置" << true << false;
}

void TestMainWindow::controlsStandWhereDesigned() {
    QFETCH(QString, name);
    QFETCH(QRect, pixels);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(bool, hand);
    QFETCH(bool, tabStop);

    QWidget* form1 = ShowMainWindow();
    auto* control = form1->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), pixels);
    QCOMPARE(control->isVisible(), true);
    QCOMPARE(control->focusPolicy(), tabStop ? Qt::TabFocus : Qt::NoFocus);
    QCOMPARE(control->toolTip(), toolTip);
    QCOMPARE(control->testAttribute(Qt::WA_SetCursor), hand);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->text(), text);
        if (!text.isEmpty())
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
    }
}

void TestMainWindow::clicksReachTheAreaUnderThem_data() {
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<int>("productPages");

    QTest::newRow("logo top-left") << QPoint(48, 64) << 1;
    QTest::newRow("logo bottom-right") << QPoint(456, 136) << 1;
    QTest::newRow("logo where nothing is painted") << QPoint(60, 130) << 1;
    QTest::newRow("left of the logo area") << QPoint(47, 100) << 0;
    QTest::newRow("below the logo area") << QPoint(200, 137) << 0;
    QTest::newRow("caption label") << QPoint(40, 315) << 0;
    QTest::newRow("version line") << QPoint(120, 345) << 0;
    QTest::newRow("drag strip") << QPoint(200, 10) << 0;
}

void TestMainWindow::clicksReachTheAreaUnderThem() {
    QFETCH(QPoint, position);
    QFETCH(int, productPages);

    QWidget* form1 = ShowMainWindow();
    ClickAt(form1, position);
    const QString productPage =
        QLatin1String(app::kBrowserCommand) + QLatin1String(app::kProductPage);
    QCOMPARE(program_->runtime.commandLines, QStringList(productPages, productPage));
    QVERIFY(program_->runtime.boxes.isEmpty());
}

void TestMainWindow::secondCopyEndsWithoutShowing() {
    program_->runtime.prevInstance = true;
    bool shownDuringBox = true;
    program_->runtime.whileBoxShown = [&](const FakeRuntime::Box&) {
        shownDuringBox = false;
        for (QWidget* widget : QApplication::topLevelWidgets())
            shownDuringBox |= widget->isVisible();
    };

    QVERIFY(!ShowMainWindow());
    QCOMPARE(program_->runtime.boxes.size(), 1);
    QCOMPARE(program_->runtime.boxes[0].prompt, QStringLiteral("程序已在运行！"));
    QCOMPARE(program_->runtime.boxes[0].title, QString());
    QVERIFY(!shownDuringBox);
    QCOMPARE(program_->runtime.programEnds, 1);
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY(!widget->isVisible());
}

void TestMainWindow::browserThatCannotStartIsReported() {
    QWidget* form1 = ShowMainWindow();
    program_->runtime.shellFailure = QStringLiteral("无法启动浏览器");
    ClickAt(form1, QPoint(200, 100));
    QCOMPARE(program_->runtime.boxes.size(), 1);
    QCOMPARE(program_->runtime.boxes[0].prompt, QStringLiteral("无法启动浏览器"));
    QVERIFY(form1->isVisible());
    QCOMPARE(program_->runtime.programEnds, 0);

    program_->runtime.shellFailure.clear();
    ClickAt(form1, QPoint(200, 100));
    QCOMPARE(program_->runtime.commandLines.size(), 1);
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
