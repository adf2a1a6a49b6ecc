#include <QApplication>
#include <QOperatingSystemVersion>
#include <QTest>

#include "../support/program_fixture.h"
#include "../support/runs_under_wine.h"
#include "platform/controls/image.h"
#include "platform/forms/focus_returning_runtime.h"
#include "platform/forms/form.h"
#include "settings/hardware_window.h"
#include "settings/settings_file_writer.h"
#include "settings/settings_record.h"

namespace {

Qt::Key KeyNamed(const QString& name) {
    static const QHash<QString, Qt::Key> keys{
        {"Tab", Qt::Key_Tab},       {"Backtab", Qt::Key_Backtab},
        {"Enter", Qt::Key_Return},  {"Space", Qt::Key_Space},
        {"Escape", Qt::Key_Escape}, {"Down", Qt::Key_Down},
        {"Up", Qt::Key_Up},         {"a", Qt::Key_A},
    };
    return keys.value(name, Qt::Key_unknown);
}

// "window control" of the keyboard focus, or "none".
QString Focus() {
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return QStringLiteral("none");
    return focus->window()->objectName() + u' ' + focus->objectName();
}

// Waits until `window` is active. Under Wine a window shown after QTest's keys may never become
// active (in one run of three to six here), most likely because those keys never passed through
// the X server: Wine and openbox weigh a new window's claim to the keyboard against the last real
// input. There the window is activated once more; the installed program's tests use real keys.
bool WaitUntilActive(QWidget* window, int timeout) {
    if (QTest::qWaitForWindowActive(window, timeout) || !RunsUnderWine())
        return window->isActiveWindow();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, timeout);
}

}  // namespace

// The whole program worked with the keyboard alone: where the focus starts in each window, what
// Tab, Space, Enter and Escape do there, the focus cue, and where the focus goes after a box.
class TestKeyboard : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void focusStartsAtTheFirstStop_data();
    void focusStartsAtTheFirstStop();
    void keysWorkEveryFunction_data();
    void keysWorkEveryFunction();
    void cueShowsOnlyForKeyboardUsers_data();
    void cueShowsOnlyForKeyboardUsers();
    void focusComesBackAfterABox_data();
    void focusComesBackAfterABox();

  private:
    // Presses the keys one after the other, each on the control that has the focus then.
    void Press(const QStringList& keys);
    // The windows loaded, the outside effects asked for, and the focus.
    QStringList Outcome() const;

    std::unique_ptr<ProgramFixture> program_;
    std::unique_ptr<platform::FocusReturningRuntime> runtime_;
};

void TestKeyboard::init() {
    program_ = std::make_unique<ProgramFixture>();
    // As in the program: the focus comes back after every box.
    runtime_ = std::make_unique<platform::FocusReturningRuntime>(program_->runtime);
    platform::setRuntime(runtime_.get());
    program_->WritePassword(QStringLiteral("123456"));
    QWidget* form1 = program_->Show(QStringLiteral("Form1"));
    QVERIFY(QTest::qWaitForWindowActive(form1));
}

void TestKeyboard::cleanup() {
    program_.reset();
    runtime_.reset();
}

void TestKeyboard::Press(const QStringList& keys) {
    for (const QString& name : keys) {
        QWidget* target = QApplication::focusWidget();
        QVERIFY2(target, qPrintable("no focus for " + name));
        if (name.size() == 1 && name != u"a")
            QTest::keyClicks(target, name);
        else
            QTest::keyClick(target, KeyNamed(name));
        // Windows shown meanwhile are activated, and those unloaded go. Windows activates a
        // window through its message queue: the next key waits for the window just shown.
        QCoreApplication::processEvents();
        ProgramFixture::DeleteUnloaded();
        QCoreApplication::processEvents();
        // A window that never becomes active shows in the outcome.
        if (QWidget* front = program_->forms.Front(); front && !front->isActiveWindow())
            Q_UNUSED(WaitUntilActive(front, 2000));
        // As the window manager does, the main window takes the focus back when the active
        // window went.
        QWidget* form1 = program_->forms.Loaded(QStringLiteral("Form1"));
        if (!QApplication::activeWindow() && form1 && form1->isVisible() && !form1->isMinimized()) {
            form1->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form1));
        }
    }
}

QStringList TestKeyboard::Outcome() const {
    QStringList outcome = program_->Outcome();
    outcome << QStringLiteral("focus ") + Focus();
    return outcome;
}

void TestKeyboard::focusStartsAtTheFirstStop_data() {
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("focus");

    QTest::newRow("main window at start") << QStringList{} << "Form1 command_IRS";
    QTest::newRow("notice") << QStringList{"Tab", "Tab", "Tab", "Tab", "Space"} << "typech Image1";
    QTest::newRow("login") << QStringList{"Backtab", "Backtab", "Enter"} << "Form2 txtPassword";
    QTest::newRow("hardware settings")
        << QStringList{"Backtab", "Backtab", "Enter", "1", "2", "3", "4", "5", "6", "Enter"}
        << "typech1 Option1";
}

// Each window opens with the focus on its first tab stop: never on a button that ends the
// program or closes the window.
void TestKeyboard::focusStartsAtTheFirstStop() {
    QFETCH(QStringList, keys);
    QFETCH(QString, focus);

    Press(keys);
    QCOMPARE(Focus(), focus);
}

void TestKeyboard::keysWorkEveryFunction_data() {
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("outcome");

    const QString wait = QStringLiteral("MousePointer 11,Sleep 2000,MousePointer 0");
    const auto list = [](const QString& joined) { return joined.split(u','); };

    // Right after start nothing that a stray key does ends the program.
    QTest::newRow("Enter at start")
        << QStringList{"Enter"} << list(wait + ",Form1,typech,focus typech Image1");
    QTest::newRow("Space at start")
        << QStringList{"Space"} << list(wait + ",Form1,typech,focus typech Image1");
    QTest::newRow("Escape at start")
        << QStringList{"Escape"} << list("Form1,focus Form1 command_IRS");
    QTest::newRow("设置查询 by Tab") << QStringList{"Tab", "Tab", "Tab", "Tab", "Enter"}
                                     << list("Form1,typech,focus typech Image1");
    // Windows takes the keyboard away from a window it minimises; the window manager of X11
    // leaves it there.
    const QString minimisedFocus =
        QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows
            ? QStringLiteral("focus none")
            : QStringLiteral("focus Form1 command_mix");
    QTest::newRow("最小化 by Tab") << QStringList{"Tab", "Tab", "Tab", "Tab", "Tab", "Space"}
                                   << list("Form1 minimised," + minimisedFocus);
    QTest::newRow("产品主页 by Backtab")
        << QStringList{"Backtab", "Enter"}
        << list(
               "Shell C:\\Program Files\\Internet Explorer\\iexplore.exe "
               "http://www.chengling.com.cn/rov-k80.html,Form1,focus Form1 Label_url");
    QTest::newRow("notice 确定") << QStringList{"Tab", "Tab", "Tab", "Tab", "Enter", "Enter"}
                                 << list(
                                        "Shell C:\\Program Files\\Internet Explorer\\iexplore.exe "
                                        "http://www.chengling.com.cn,Form1,typech,"
                                        "focus typech Image1");
    QTest::newRow("notice Escape") << QStringList{"Tab", "Tab", "Tab", "Tab", "Enter", "Escape"}
                                   << list("Form1,focus Form1 command_SET");
    QTest::newRow("notice 取消 by Tab")
        << QStringList{"Tab", "Tab", "Tab", "Tab", "Enter", "Tab", "Space"}
        << list("Form1,focus Form1 command_SET");
    QTest::newRow("login Escape") << QStringList{"Backtab", "Backtab", "Enter", "Escape"}
                                  << list("Form1,focus Form1 Image1");
    QTest::newRow("login 取消 by Tab")
        << QStringList{"Backtab", "Backtab", "Enter", "Tab", "Tab", "Enter"}
        << list("Form1,focus Form1 Image1");
    QTest::newRow("login 确定 by Tab, refused")
        << QStringList{"Backtab", "Backtab", "Enter", "a", "Tab", "Enter"}
        << list(
               "RunWhileInputWaits,MsgBox 无效的密码，请重试!,SendKeys {Home}+{End},Form1 "
               "minimised,"
               "Form2,"
               "focus Form2 txtPassword");
    QTest::newRow("Enter in the password box")
        << QStringList{"Backtab", "Backtab", "Enter", "1", "2", "3", "4", "5", "6", "Enter"}
        << list("RunWhileInputWaits,Form1 minimised,typech1,focus typech1 Option1");
    QTest::newRow("hardware settings Escape")
        << QStringList{"Backtab", "Backtab", "Enter", "1",     "2",    "3",
                       "4",       "5",       "6",     "Enter", "Down", "Escape"}
        << list("RunWhileInputWaits,Form1,focus Form1 Image1");
    QTest::newRow("ROV-K71 by arrows, Tab to 确定, Enter")
        << QStringList{"Backtab", "Backtab", "Enter", "1",    "2",    "3",   "4",    "5",
                       "6",       "Enter",   "Down",  "Down", "Down", "Tab", "Enter"}
        << list("RunWhileInputWaits,MsgBox 型号设置成功,Form1,focus Form1 Image1");
    QTest::newRow("hardware settings 取消 by Tab")
        << QStringList{"Backtab", "Backtab", "Enter", "1",   "2",   "3",    "4",
                       "5",       "6",       "Enter", "Tab", "Tab", "Space"}
        << list("RunWhileInputWaits,Form1,focus Form1 Image1");
}

// Space and Enter press the focused button as a click does, Escape means 取消 wherever the
// window has one, and the focus goes back to the control that had it.
void TestKeyboard::keysWorkEveryFunction() {
    QFETCH(QStringList, keys);
    QFETCH(QStringList, outcome);

    Press(keys);
    QCOMPARE(Outcome(), outcome);
}

void TestKeyboard::cueShowsOnlyForKeyboardUsers_data() {
    QTest::addColumn<bool>("keys");  // opened with the keys, or with the mouse
    QTest::addColumn<QString>("window");

    QTest::newRow("notice by keys") << true << "typech";
    QTest::newRow("notice by mouse") << false << "typech";
    QTest::newRow("login by keys") << true << "Form2";
    QTest::newRow("login by mouse") << false << "Form2";
}

// A window the keys opened shows where the focus is; one the mouse opened looks as designed.
void TestKeyboard::cueShowsOnlyForKeyboardUsers() {
    QFETCH(bool, keys);
    QFETCH(QString, window);

    QWidget* form1 = program_->forms.Loaded(QStringLiteral("Form1"));
    const QString entry =
        window == u"typech" ? QStringLiteral("command_SET") : QStringLiteral("Image1");
    auto* control = form1->findChild<QWidget*>(entry);
    QVERIFY(control);
    if (keys) {
        control->setFocus();
        Press({QStringLiteral("Space")});
    } else {
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
        QCoreApplication::processEvents();
    }
    QWidget* opened = program_->forms.Loaded(window);
    QVERIFY(opened);
    QVERIFY(WaitUntilActive(opened, 5000));
    QCOMPARE(opened->testAttribute(Qt::WA_KeyboardFocusChange), keys);

    // Tab shows the cue on the plate it reaches, also to a mouse user.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* plate = QApplication::focusWidget();
    QVERIFY(qobject_cast<platform::Image*>(plate));
    const QImage focused = plate->grab().toImage();
    plate->clearFocus();
    QVERIFY(plate->grab().toImage() != focused);
}

void TestKeyboard::focusComesBackAfterABox_data() {
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("focus");

    // The login is shown, not yet activated, when the box tells that the password is unusable.
    QTest::newRow("undecodable stored password") << "undecodable"
                                                 << "Form2 txtPassword";
    QTest::newRow("browser cannot start") << "no browser"
                                          << "typech Image1";
    QTest::newRow("refused password") << "refused"
                                      << "Form2 txtPassword";
}

// Whatever window the box leaves active, the keyboard goes back to the window and the control
// that had it.
void TestKeyboard::focusComesBackAfterABox() {
    QFETCH(QString, road);
    QFETCH(QString, focus);
    if (road == u"no browser" && RunsUnderWine()) {
        QSKIP(
            "Wine activates the main window after a box over the notice later than the focus "
            "is given back (Windows does it at once, the notice being a tool window)");
    }

    // A stand-in for the box takes the focus, as a real one does.
    QWidget box;
    program_->runtime.whileBoxShown = [&box](const FakeRuntime::Box&) {
        box.show();
        box.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        box.hide();
    };
    QWidget* form1 = program_->forms.Loaded(QStringLiteral("Form1"));
    if (road == u"undecodable") {
        program_->WriteSettings(NewSettingsFileBytes(SettingsRecord::PasswordCodes{32767, 32767}));
        form1->findChild<QWidget*>(QStringLiteral("Image1"))->setFocus();
        Press({QStringLiteral("Enter")});
    } else if (road == u"no browser") {
        program_->runtime.shellFailure = QStringLiteral("无法启动浏览器。");
        Press({"Tab", "Tab", "Tab", "Tab", "Enter", "Enter"});
    } else {
        Press({"Backtab", "Backtab", "Enter", "a", "Enter"});
    }
    QCOMPARE(program_->runtime.boxes.size(), 1);
    // Windows activates windows through its message queue, a moment later.
    QTRY_COMPARE(Focus(), focus);
}

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
