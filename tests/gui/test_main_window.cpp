/*
 * Drives the program's windows through program_, the harness from ProgramTestCase, and checks what
 * the teacher sees and what the program asks of its runtime. Each test shows a window by name
 * through program_->Show, acts on it with ClickAt, and then reads back what the fake runtime
 * recorded: command lines it was asked to run, message boxes, and how often the program ended. The
 * data functions give one row per window, control or click point, so each test body runs once per
 * row.
 */
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "../support/program_test_case.h"
#include "app/vendor.h"
#include "platform/forms/form.h"

// The main window as the teacher meets it: its skin, its active areas and its start-up rule; and
// what every window shares: the borderless skin, and a browser that cannot start.
class TestMainWindow : public ProgramTestCase {
    Q_OBJECT

  private slots:
    void windowProperties_data();
    void windowProperties();
    void controlsStandWhereDesigned_data();
    void controlsStandWhereDesigned();
    void clicksReachTheAreaUnderThem_data();
    void clicksReachTheAreaUnderThem();
    void secondCopyEndsWithoutShowing_data();
    void secondCopyEndsWithoutShowing();
    void browserThatCannotStartIsReported_data();
    void browserThatCannotStartIsReported();

  private:
    // Returns null when start-up ends the program instead of showing Form1, which
    // secondCopyEndsWithoutShowing relies on.
    QWidget* ShowMainWindow() { return program_->Show(QStringLiteral("Form1")); }
};

void TestMainWindow::windowProperties_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("inTaskbar");

    QTest::newRow("main window") << "Form1" << QSize(510, 367) << "澄翎互动教学反馈系统" << true;
    QTest::newRow("notice") << "typech" << QSize(312, 191) << "软件提示" << false;
    QTest::newRow("login") << "Form2" << QSize(347, 157) << "查询设置登录" << false;
    // The notice and the hardware settings window share the size 312 by 191, so their title is
    // what tells them apart.
    QTest::newRow("hardware settings") << "typech1" << QSize(312, 191) << "硬件设置" << false;
}

// Each window is its skin, of one size and without the system's frame, shown whole in the middle
// of the screen; only the main window is in the taskbar.
void TestMainWindow::windowProperties() {
    QFETCH(QString, window);
    QFETCH(QSize, size);
    QFETCH(QString, title);
    QFETCH(bool, inTaskbar);

    platform::Form* form = program_->Show(window);
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QVERIFY(!form->isMinimized());
    QCOMPARE(form->size(), size);
    // Equal minimum and maximum sizes fix the window at one size.
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(form->windowTitle(), title);
    QVERIFY(!form->windowIcon().isNull());
    QCOMPARE(form->showInTaskbar(), inTaskbar);
    // Centring is measured against the screen's available geometry, the area left after panels,
    // not the full screen.
    QCOMPARE(form->geometry().center(), form->screen()->availableGeometry().center());
}

void TestMainWindow::controlsStandWhereDesigned_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("pixels");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<bool>("hand");
    QTest::addColumn<bool>("tabStop");  // the keyboard reaches the function there

    // Rows with empty text and tool tip still check them: the drag strip must show no text and
    // offer no tool tip.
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
    // The version label carries text but no tool tip, unlike the five captions, whose tool tip
    // repeats their text.
    QTest::newRow("version") << "Label6" << QRect(64, 336, 337, 25) << "版本号：V 5.01"
                             << "" << false << false;
    // The plate (427,333 60x20) and its text (427,336 60x15) overlap and both show the hand; only
    // the plate takes the keyboard.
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
    // Tab focus, not strong focus: the keyboard reaches the control, but a click does not give it
    // focus.
    QCOMPARE(control->focusPolicy(), tabStop ? Qt::TabFocus : Qt::NoFocus);
    QCOMPARE(control->toolTip(), toolTip);
    // WA_SetCursor is set once a widget has a cursor of its own, so it stands for the hand over
    // clickable areas; the shape itself is not compared.
    QCOMPARE(control->testAttribute(Qt::WA_SetCursor), hand);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->text(), text);
        // Only labels with text are held to white lettering.
        if (!text.isEmpty())
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
    }
}

void TestMainWindow::clicksReachTheAreaUnderThem_data() {
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<int>("productPages");

    // Label_url spans (48,64) to (48+409-1, 64+73-1) = (456,136), so both corners count; one pixel
    // past an edge, at x 47 or y 137, does not.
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
    // QStringList(n, s) holds n copies of s, so a 0 row expects no command line and a 1 row
    // exactly one browser start for the product page.
    QCOMPARE(program_->runtime.commandLines, QStringList(productPages, productPage));
    QVERIFY(program_->runtime.boxes.isEmpty());
}

void TestMainWindow::secondCopyEndsWithoutShowing_data() {
    QTest::addColumn<QString>("unknown");  // empty: another copy runs
    QTest::addColumn<QString>("told");
    // An empty unknown means the runtime reports another running copy; a non-empty one means it
    // cannot tell, and that reason must be the box's prompt unchanged.
    QTest::newRow("another copy runs") << QString() << QStringLiteral("程序已在运行！");
    const QString unsafe = QStringLiteral("无法确定程序是否已在运行：运行标记的文件夹 /tmp/x ……");
    QTest::newRow("whether one runs cannot be known") << unsafe << unsafe;
}

void TestMainWindow::secondCopyEndsWithoutShowing() {
    QFETCH(QString, unknown);
    QFETCH(QString, told);
    // prevInstance is true only when unknown is empty, so each row takes a different start-up
    // path.
    program_->runtime.prevInstance = unknown.isEmpty();
    program_->runtime.prevInstanceUnknown = unknown;
    // Starts true, so the check below also fails if the callback never runs, that is, if no box
    // was shown.
    bool shownDuringBox = true;
    // While the box is up, the flag is cleared and set again if any top-level widget is visible,
    // so it ends false only when no window stood behind the box.
    program_->runtime.whileBoxShown = [&](const FakeRuntime::Box&) {
        shownDuringBox = false;
        for (QWidget* widget : QApplication::topLevelWidgets())
            shownDuringBox |= widget->isVisible();
    };

    QVERIFY(!ShowMainWindow());
    QCOMPARE(program_->runtime.boxes.size(), 1);
    QCOMPARE(program_->runtime.boxes[0].prompt, told);
    QCOMPARE(program_->runtime.boxes[0].title, QString());
    QVERIFY(!shownDuringBox);
    // The program is ended exactly once, and afterwards no top-level window is visible.
    QCOMPARE(program_->runtime.programEnds, 1);
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY(!widget->isVisible());
}

void TestMainWindow::browserThatCannotStartIsReported_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QPoint>("position");

    QTest::newRow("main window, logo") << "Form1" << QPoint(200, 100);
    QTest::newRow("notice, 确定") << "typech" << QPoint(172, 162);
}

// The teacher is told, the window stays as it was, and the next click starts the browser.
void TestMainWindow::browserThatCannotStartIsReported() {
    QFETCH(QString, window);
    QFETCH(QPoint, position);

    QWidget* form = program_->Show(window);
    QVERIFY(form);
    // shellFailure makes the browser fail to start; the box must carry this text word for word.
    program_->runtime.shellFailure = QStringLiteral("无法启动浏览器。");
    ClickAt(form, position);
    QCOMPARE(program_->runtime.boxes.size(), 1);
    QCOMPARE(program_->runtime.boxes[0].prompt, QStringLiteral("无法启动浏览器。"));
    QVERIFY(form->isVisible());
    // The same form is still loaded under its name, so the failed start neither closed nor
    // reloaded it.
    QCOMPARE(program_->forms.Loaded(window), form);
    QCOMPARE(program_->runtime.programEnds, 0);

    // The second click records exactly one command line, which shows the failed try recorded none
    // and the window still answers clicks.
    program_->runtime.shellFailure.clear();
    ClickAt(form, position);
    QCOMPARE(program_->runtime.commandLines.size(), 1);
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
