#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QRandomGenerator>
#include <QTest>
#include <functional>
#include <memory>

#include "../support/program_fixture.h"
#include "app/main_window.h"
#include "platform/controls/image.h"
#include "platform/controls/label.h"
#include "platform/controls/option_button.h"
#include "platform/controls/picture_button.h"
#include "platform/forms/form.h"
#include "platform/look/fonts.h"
#include "settings/password_encoder.h"
#include "settings/settings_file_writer.h"

namespace {

const QStringList kWindows = {"Form1", "typech", "Form2", "typech1"};

// Walks used when CHENGLING_CHAOS_SEED is not set; the first is the default.
constexpr quint32 kSeeds[] = {20240611, 1, 77, 4242};
constexpr int kSteps = 3000;
// Actions listed when a walk breaks, the last one first.
constexpr int kHistory = 12;

// The offscreen platform warns at every raise of a shown window, and the walks raise thousands;
// every other message goes on to the test log.
void QuietenRaiseWarnings() {
    static const QtMessageHandler testLog = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (message != QLatin1String("This plugin does not support raise()"))
                testLog(type, context, message);
        });
}

enum class SettingsFile { Missing, Stored, Blank };
const char* const kSettingsFileNames[] = {"no settings file", "stored k80pass", "stored blank"};

// No settings file, one holding "k80pass", or one whose password is spaces only, so that an
// empty entry passes.
void WriteSettingsFile(ProgramFixture& program, SettingsFile file) {
    if (file == SettingsFile::Missing)
        return;
    SettingsRecord::PasswordCodes codes = EncodePassword(QStringLiteral("k80pass"));
    if (file == SettingsFile::Blank)
        codes.fill(EncodePassword(QStringLiteral("x")).back());
    program.WriteSettings(NewSettingsFileBytes(codes));
}

bool IsClickable(const QWidget* control) {
    return qobject_cast<const platform::Label*>(control) ||
           qobject_cast<const platform::Image*>(control) ||
           qobject_cast<const platform::PictureButton*>(control) ||
           qobject_cast<const platform::OptionButton*>(control);
}

// The live windows of one name: unloaded ones are gone once deferred deletes ran.
QList<QWidget*> LiveWindows(const QString& name) {
    QList<QWidget*> live;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<platform::Form*>(widget) && widget->objectName() == name)
            live.append(widget);
    }
    return live;
}

// A seeded walk through runs of the program, each from start-up until its last window is
// unloaded. Every action is one the teacher or the window manager can take.
class ChaosWalk {
  public:
    explicit ChaosWalk(quint32 seed) : random_(seed) {}

    // Starts the program when it is not running, or takes one random action.
    void Step();
    // Lets posted events and deletes run and checks the lifecycle; ends the run when the
    // program ended. Empty when all holds, else what broke and the actions that led there.
    QString Settle();
    // Closes the windows still open from outside, in random order, checking after each.
    QString CloseEverything();
    int runs() const { return runs_; }

  private:
    using Action = std::function<void()>;

    void StartRun();
    QString Broken();
    QString Fault(const QString& what) const;
    void Did(const QString& action);
    QWidget* Window(const QString& name) const { return program_->forms.Loaded(name); }
    QList<QWidget*> LoadedWindows() const;
    template <class T>
    T Pick(const QList<T>& items) {
        return items.at(random_.bounded(int(items.size())));
    }

    void Burst();
    void TypePassword();
    void PressEnter();
    void KeyToFocus();
    void CloseFromOutside();
    void UseTaskbar();

    QRandomGenerator random_;
    std::unique_ptr<ProgramFixture> program_;
    QStringList history_;
    int runs_ = 0;
    qsizetype widgetsBefore_ = 0;
    int form1Created_ = 0;
};

void ChaosWalk::Did(const QString& action) {
    history_.prepend(QStringLiteral("run %1: %2").arg(runs_).arg(action));
    if (history_.size() > kHistory)
        history_.removeLast();
}

QList<QWidget*> ChaosWalk::LoadedWindows() const {
    QList<QWidget*> loaded;
    for (const QString& name : kWindows) {
        if (QWidget* window = Window(name))
            loaded.append(window);
    }
    return loaded;
}

void ChaosWalk::StartRun() {
    ++runs_;
    widgetsBefore_ = QApplication::allWidgets().size();
    program_ = std::make_unique<ProgramFixture>();
    form1Created_ = 0;
    program_->forms.Register(QStringLiteral("Form1"), [this] {
        ++form1Created_;
        return new Form1(program_->access);
    });

    const auto file = static_cast<SettingsFile>(random_.bounded(3));
    WriteSettingsFile(*program_, file);
    Did(QStringLiteral("start, ") + QLatin1String(kSettingsFileNames[int(file)]));
    program_->forms.Show(QStringLiteral("Form1"));
}

void ChaosWalk::Step() {
    if (!program_) {
        StartRun();
        return;
    }
    struct Choice {
        int weight;
        Action act;
    };
    const bool login = Window(QStringLiteral("Form2"));
    const bool mainWindow = Window(QStringLiteral("Form1"));
    const QList<Choice> choices = {
        {50, [this] { Burst(); }},
        {login ? 14 : 0, [this] { TypePassword(); }},
        {login ? 10 : 0, [this] { PressEnter(); }},
        {5, [this] { KeyToFocus(); }},
        {3, [this] { CloseFromOutside(); }},
        {mainWindow ? 6 : 0, [this] { UseTaskbar(); }},
    };
    int total = 0;
    for (const Choice& choice : choices)
        total += choice.weight;
    int roll = random_.bounded(total);
    for (const Choice& choice : choices) {
        if (roll < choice.weight) {
            choice.act();
            return;
        }
        roll -= choice.weight;
    }
}

// One to three inputs, all made before the program handles the first, as during a handler's
// wait: clicks on a random point of a visible clickable control of a window that is not
// minimised, and Enter in the login's password box. Each goes to the control it was made on,
// even when an earlier input has hidden that window since.
void ChaosWalk::Burst() {
    struct Made {
        QPointer<QWidget> target;
        QPoint at;  // of a click
        bool enter = false;
    };
    const int roll = random_.bounded(10);
    const int inputs = roll < 7 ? 1 : roll < 9 ? 2 : 3;
    QList<Made> made;
    QStringList names;
    for (int i = 0; i < inputs; ++i) {
        if (QWidget* login = Window(QStringLiteral("Form2")); login && random_.bounded(5) == 0) {
            made.append({login->findChild<QLineEdit*>("txtPassword"), {}, true});
            names.append(QStringLiteral("Enter in txtPassword"));
            continue;
        }
        QList<QWidget*> windows;
        for (QWidget* window : LoadedWindows()) {
            if (!window->isMinimized())
                windows.append(window);
        }
        if (windows.isEmpty())
            break;
        QWidget* window = Pick(windows);
        QList<QWidget*> controls;
        for (QWidget* child : window->findChildren<QWidget*>()) {
            if (IsClickable(child) && child->isVisible())
                controls.append(child);
        }
        if (controls.isEmpty())
            continue;
        QWidget* control = Pick(controls);
        const QPoint at = control->mapTo(
            window, QPoint(random_.bounded(control->width()), random_.bounded(control->height())));
        QWidget* target = window->childAt(at);
        if (!target)
            target = window;
        made.append({target, target->mapFrom(window, at)});
        names.append(QStringLiteral("click %1 of %2 at (%3, %4)")
                         .arg(control->objectName(), window->objectName())
                         .arg(at.x())
                         .arg(at.y()));
    }
    if (made.isEmpty())
        return;
    Did(names.join(QStringLiteral(", then ")));
    for (const Made& input : made) {
        if (!input.target)
            continue;
        if (input.enter)
            QTest::keyClick(input.target, Qt::Key_Return);
        else
            QTest::mouseClick(input.target, Qt::LeftButton, {}, input.at);
    }
}

void ChaosWalk::TypePassword() {
    auto* box = Window(QStringLiteral("Form2"))->findChild<QLineEdit*>("txtPassword");
    const QString entry = Pick(QStringList{"k80pass", "qalmveru", "wrong", ""});
    Did(QStringLiteral("type \"%1\"").arg(entry));
    box->selectAll();
    if (entry.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    else
        QTest::keyClicks(box, entry);
}

void ChaosWalk::PressEnter() {
    auto* box = Window(QStringLiteral("Form2"))->findChild<QLineEdit*>("txtPassword");
    Did(QStringLiteral("Enter in txtPassword"));
    QTest::keyClick(box, Qt::Key_Return);
}

// A key to whatever control of a window has the focus: picture buttons take Enter and Space,
// option buttons the arrows.
void ChaosWalk::KeyToFocus() {
    QList<QWidget*> focused;
    for (QWidget* window : LoadedWindows()) {
        if (QWidget* control = window->focusWidget())
            focused.append(control);
    }
    if (focused.isEmpty())
        return;
    QWidget* control = Pick(focused);
    const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Space, Qt::Key_Tab,
                            Qt::Key_Down,   Qt::Key_Up,    Qt::Key_Escape};
    const Qt::Key key = keys[random_.bounded(int(std::size(keys)))];
    Did(QStringLiteral("key %1 to %2 of %3")
            .arg(QKeySequence(key).toString(), control->objectName(),
                 control->window()->objectName()));
    QTest::keyClick(control, key);
}

// The window manager's close: no handler of the window runs.
void ChaosWalk::CloseFromOutside() {
    const QList<QWidget*> windows = LoadedWindows();
    if (windows.isEmpty())
        return;
    QWidget* window = Pick(windows);
    Did(QStringLiteral("close %1 from outside").arg(window->objectName()));
    window->close();
}

// The main window's taskbar button: minimises it or restores it.
void ChaosWalk::UseTaskbar() {
    QWidget* form1 = Window(QStringLiteral("Form1"));
    Did(form1->isMinimized() ? QStringLiteral("restore Form1 from the taskbar")
                             : QStringLiteral("minimise Form1 from the taskbar"));
    if (form1->isMinimized())
        form1->showNormal();
    else
        form1->showMinimized();
}

QString ChaosWalk::Settle() {
    if (!program_)
        return {};
    QCoreApplication::processEvents();
    ProgramFixture::DeleteUnloaded();
    if (const QString broken = Broken(); !broken.isEmpty())
        return Fault(broken);
    if (program_->forms.LoadedCount() > 0)
        return {};
    const qsizetype widgets = QApplication::allWidgets().size();
    program_.reset();
    if (widgets != widgetsBefore_) {
        return Fault(QStringLiteral("%1 widgets live after the program ended, %2 before it started")
                         .arg(widgets)
                         .arg(widgetsBefore_));
    }
    return {};
}

QString ChaosWalk::Broken() {
    for (const QString& name : kWindows) {
        const QList<QWidget*> live = LiveWindows(name);
        QWidget* loaded = Window(name);
        if (live.size() > 1)
            return QStringLiteral("%1 live instances of %2").arg(live.size()).arg(name);
        if (!live.isEmpty() && live.first() != loaded)
            return QStringLiteral("an unloaded %1 is still alive").arg(name);
        if (loaded && !loaded->isVisible())
            return QStringLiteral("%1 is loaded but hidden").arg(name);
    }
    if (form1Created_ != 1)
        return QStringLiteral("the main window was created %1 times").arg(form1Created_);
    const int loaded = program_->forms.LoadedCount();
    const int ends = program_->runtime.programEnds;
    if (ends != (loaded == 0 ? 1 : 0))
        return QStringLiteral("the program ended %1 times with %2 windows loaded")
            .arg(ends)
            .arg(loaded);
    return {};
}

QString ChaosWalk::Fault(const QString& what) const {
    return QStringLiteral("%1\nafter, last first:\n  %2").arg(what, history_.join("\n  "));
}

QString ChaosWalk::CloseEverything() {
    while (program_) {
        CloseFromOutside();
        if (const QString fault = Settle(); !fault.isEmpty())
            return fault;
    }
    return {};
}

}  // namespace

// Random walks over every window's controls, keys and closes: each window has one instance at
// most, the program ends exactly with its last window, the main window never comes back, and
// every widget is gone when the program ended. A failure names the seed that replays it.
class TestLifecycleChaos : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        platform::RegisterEmbeddedFonts();
        QuietenRaiseWarnings();
    }
    void randomWalkKeepsTheLifecycle_data();
    void randomWalkKeepsTheLifecycle();
    void inputQueuedForAnUnloadedWindowRunsNothing_data();
    void inputQueuedForAnUnloadedWindowRunsNothing();
};

void TestLifecycleChaos::randomWalkKeepsTheLifecycle_data() {
    QTest::addColumn<quint32>("seed");

    const QByteArray fromEnvironment = qgetenv("CHENGLING_CHAOS_SEED");
    if (!fromEnvironment.isEmpty()) {
        bool ok = false;
        const quint32 seed = fromEnvironment.toUInt(&ok);
        QVERIFY2(ok, "CHENGLING_CHAOS_SEED is not an unsigned number");
        QTest::addRow("seed %u", seed) << seed;
        return;
    }
    for (const quint32 seed : kSeeds)
        QTest::addRow("seed %u", seed) << seed;
}

void TestLifecycleChaos::randomWalkKeepsTheLifecycle() {
    QFETCH(quint32, seed);

    ChaosWalk walk(seed);
    for (int step = 1; step <= kSteps; ++step) {
        walk.Step();
        const QString fault = walk.Settle();
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("seed %1, step %2: %3\nreplay with "
                                                            "CHENGLING_CHAOS_SEED=%1")
                                                 .arg(seed)
                                                 .arg(step)
                                                 .arg(fault)));
    }
    const QString fault = walk.CloseEverything();
    QVERIFY2(fault.isEmpty(),
             qPrintable(QStringLiteral("seed %1, closing at the end: %2\nreplay with "
                                       "CHENGLING_CHAOS_SEED=%1")
                            .arg(seed)
                            .arg(fault)));
    // A walk that never got past one run would not have exercised program end.
    QVERIFY2(walk.runs() > 1, qPrintable(QStringLiteral("seed %1 ran only once").arg(seed)));
}

// Input made before the program handled an earlier one, which unloads the window it was made
// on: the window is gone, so its handlers run no more.
void TestLifecycleChaos::inputQueuedForAnUnloadedWindowRunsNothing_data() {
    QTest::addColumn<QString>("open");        // the windows open before the input
    QTest::addColumn<QStringList>("inputs");  // window/control clicked, or Form2/Enter
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QStringList>("loadedAfter");

    QTest::newRow("main closed, function button")
        << "main" << QStringList{"Form1/command_close", "Form1/command_FREE"} << 0 << QStringList{};
    QTest::newRow("main closed, settings entry")
        << "main" << QStringList{"Form1/command_close", "Form1/Label8"} << 0 << QStringList{};
    QTest::newRow("main closed, minimise")
        << "main" << QStringList{"Form1/command_close", "Form1/command_mix"} << 0 << QStringList{};
    QTest::newRow("login cancelled, Enter")
        << "login alone" << QStringList{"Form2/Label2", "Form2/Enter"} << 0 << QStringList{};
    QTest::newRow("login cancelled, confirm")
        << "login alone" << QStringList{"Form2/Image2", "Form2/Label1"} << 0 << QStringList{};
    QTest::newRow("model confirmed twice")
        << "settings" << QStringList{"typech1/Label1", "typech1/Image1"} << 1
        << QStringList{"Form1"};
    QTest::newRow("model cancelled, then confirmed")
        << "settings" << QStringList{"typech1/Label2", "typech1/Label1"} << 0
        << QStringList{"Form1"};
}

void TestLifecycleChaos::inputQueuedForAnUnloadedWindowRunsNothing() {
    QFETCH(QString, open);
    QFETCH(QStringList, inputs);
    QFETCH(int, boxes);
    QFETCH(QStringList, loadedAfter);

    ProgramFixture program;
    WriteSettingsFile(program, SettingsFile::Blank);
    program.forms.Show(QStringLiteral("Form1"));
    QWidget* form1 = program.forms.Loaded(QStringLiteral("Form1"));
    if (open != QLatin1String("main")) {
        QTest::mouseClick(form1->findChild<QWidget*>("Label8"), Qt::LeftButton);
        QVERIFY(program.forms.Loaded(QStringLiteral("Form2")));
    }
    if (open == QLatin1String("login alone"))
        form1->close();
    if (open == QLatin1String("settings")) {
        QWidget* form2 = program.forms.Loaded(QStringLiteral("Form2"));
        QTest::keyClick(form2->findChild<QWidget*>("txtPassword"), Qt::Key_Return);
        QVERIFY(program.forms.Loaded(QStringLiteral("typech1")));
    }
    ProgramFixture::DeleteUnloaded();
    program.runtime.boxes.clear();

    QList<QPointer<QWidget>> targets;
    for (const QString& input : inputs) {
        QWidget* window = program.forms.Loaded(input.section(QLatin1Char('/'), 0, 0));
        QVERIFY2(window, qPrintable(input));
        const QString control = input.section(QLatin1Char('/'), 1);
        targets.append(window->findChild<QWidget*>(
            control == QLatin1String("Enter") ? QStringLiteral("txtPassword") : control));
        QVERIFY2(targets.last(), qPrintable(input));
    }
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        QVERIFY(targets[i]);
        if (inputs[i].endsWith(QLatin1String("/Enter")))
            QTest::keyClick(targets[i], Qt::Key_Return);
        else
            QTest::mouseClick(targets[i], Qt::LeftButton);
    }
    // Shown exactly while loaded, also before the unloaded windows are deleted.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<platform::Form*>(widget)) {
            QVERIFY2(form->isVisible() == (program.forms.Loaded(form->objectName()) == form),
                     qPrintable(form->objectName()));
        }
    }
    ProgramFixture::DeleteUnloaded();

    QCOMPARE(program.runtime.boxes.size(), boxes);
    QStringList loaded;
    for (const QString& name : kWindows) {
        if (program.forms.Loaded(name))
            loaded.append(name);
    }
    QCOMPARE(loaded, loadedAfter);
    QCOMPARE(program.runtime.programEnds, loadedAfter.isEmpty() ? 1 : 0);
    if (QWidget* main = program.forms.Loaded(QStringLiteral("Form1")))
        QVERIFY(!main->isMinimized());
}

QTEST_MAIN(TestLifecycleChaos)
#include "test_lifecycle_chaos.moc"
