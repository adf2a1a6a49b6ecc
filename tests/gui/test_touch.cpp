#include <QCursor>
#include <QPointer>
#include <QPointingDevice>
#include <QTest>
#include <QWindow>

#include "../support/program_fixture.h"
#include "platform/controls/picture_button.h"
#include "platform/forms/form.h"
#include "platform/look/pictures.h"

using platform::PictureButton;

namespace {

// A finger on a touch screen, as a classroom panel reports it.
QPointingDevice* Finger() {
    static QPointingDevice* const finger = QTest::createTouchDevice();
    return finger;
}

// Each touch a point of its own, as a panel numbers them.
int NextTouch() {
    static int touch = 0;
    return ++touch;
}

void Tap(QWindow* window, QPoint position) {
    const int touch = NextTouch();
    QTest::touchEvent(window, Finger()).press(touch, position, window);
    QTest::touchEvent(window, Finger()).release(touch, position, window);
}

// A tap or a click, by the device a row names.
void Press(const QString& device, QWindow* window, QPoint position) {
    if (device == QLatin1String("finger"))
        Tap(window, position);
    else
        QTest::mouseClick(window, Qt::LeftButton, {}, position);
}

// A press made while the program blocks: by which device, where in the main window, and how long
// after the press that began the wait.
struct HeldPress {
    QString device;
    QPoint place;
    int after;  // milliseconds
};

// The window system's stamp of the last input the program took.
class LastStamp : public QObject {
  public:
    LastStamp() { QCoreApplication::instance()->installEventFilter(this); }

    quint64 value = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->isInputEvent())
            value = static_cast<QInputEvent*>(event)->timestamp();
        return false;
    }
};

// Hands over a press held back by the window system during a block, stamped with the time it was
// made. QTest stamps a tap with the time it is handed over, which is when the block has ended.
void HandOver(const HeldPress& press, QWindow* window, quint64 madeAt) {
    if (press.device == QLatin1String("finger")) {
        Tap(window, press.place);
        return;
    }
    QTest::lastMouseTimestamp = static_cast<int>(madeAt) - 1;
    QTest::mouseClick(window, Qt::LeftButton, {}, press.place);
}

QImage Shown(PictureButton* button) {
    return button->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage Art(const char* name) {
    return platform::Picture(name, 1).toImage().convertToFormat(QImage::Format_RGB32);
}

PictureButton* Button(QWidget* window, const QString& name) {
    return window->findChild<PictureButton*>(name);
}

}  // namespace

// A finger on a touch panel works the program as the mouse does: what it shows, the two-second
// wait, and the drag of the title strip.
class TestTouch : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void tapActsAsAClick_data();
    void tapActsAsAClick();
    void waitShowsOnTheButton_data();
    void waitShowsOnTheButton();
    void inputDuringTheWaitActsAfterIt_data();
    void inputDuringTheWaitActsAfterIt();
    void hoverEndsWhenTheFingerLifts_data();
    void hoverEndsWhenTheFingerLifts();
    void stripDragKeepsThePressedPoint_data();
    void stripDragKeepsThePressedPoint();
};

// QTest stamps mouse events by a count of its own and touch events by the real clock. Qt takes a
// press at the place of the one before, stamped less than a double-click's time after it (or
// before it), for a double-click: the mouse's count is put far ahead of the real clock, and no
// tap follows a click at the same place.
void TestTouch::initTestCase() {
    QTest::lastMouseTimestamp = std::max(QTest::lastMouseTimestamp, 100'000'000);
}

void TestTouch::tapActsAsAClick_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QPoint>("position");  // in the window's own pixels

    const auto row = [](const char* name, const char* window, QPoint position) {
        QTest::newRow(name) << QString::fromLatin1(window) << position;
    };
    row("互动课堂 (waits, then the notice)", "Form1", {58, 258});
    row("标准考试", "Form1", {254, 258});
    row("设置查询", "Form1", {451, 258});
    row("最小化", "Form1", {473, 13});
    row("关闭", "Form1", {496, 13});
    row("product page", "Form1", {250, 100});
    row("硬件设置", "Form1", kSettingsEntry);
    row("notice 确定", "typech", {172, 162});
    row("notice 取消", "typech", {252, 162});
    row("login 取消", "Form2", {290, 122});
    row("hardware 确定", "typech1", {170, 170});
}

// The same place is clicked in one program and tapped in a fresh one: both leave the same
// effects, and there are some.
void TestTouch::tapActsAsAClick() {
    QFETCH(QString, window);
    QFETCH(QPoint, position);

    const auto act = [&](const QString& device) {
        ProgramFixture program;
        platform::Form* form = program.Show(window);
        // The teacher taps a window that is in front; Wine activates a new one a moment later.
        if (!form || !QTest::qWaitForWindowExposed(form) || !QTest::qWaitForWindowActive(form))
            return QStringList{"no " + window};
        const QStringList before = program.Outcome();
        Press(device, form->windowHandle(), position);
        ProgramFixture::DeleteUnloaded();
        const QStringList after = program.Outcome();
        return after == before ? QStringList{"nothing happened"} : after;
    };

    const QStringList tapped = act(QStringLiteral("finger"));
    const QStringList clicked = act(QStringLiteral("mouse"));
    QCOMPARE(tapped, clicked);
    QVERIFY2(clicked != QStringList{"nothing happened"}, qPrintable(clicked.join(u'\n')));
}

void TestTouch::waitShowsOnTheButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("lit");

    QTest::newRow("互动课堂") << "command_IRS"
                              << "command_irs_b";
    QTest::newRow("自由问答") << "command_FREE"
                              << "command_free_b";
    QTest::newRow("标准考试") << "command_EXAM"
                              << "command_exam_b";
    QTest::newRow("考试编辑") << "command_EDIT"
                              << "command_edit_b";
}

// A finger has no pointer to turn into an hourglass: while the program waits, the tapped button
// stays lit, and it was painted so before the wait began.
void TestTouch::waitShowsOnTheButton() {
    QFETCH(QString, button);
    QFETCH(QString, lit);

    ProgramFixture program;
    QWidget* form1 = program.Show(QStringLiteral("Form1"));
    QVERIFY(QTest::qWaitForWindowExposed(form1));
    PictureButton* pressed = Button(form1, button);
    QVERIFY(pressed);
    QImage whileWaiting;
    program.runtime.whileSleeping = [&] { whileWaiting = Shown(pressed); };

    Tap(form1->windowHandle(), pressed->geometry().center());
    QCOMPARE(program.runtime.log, (QStringList{"MousePointer 11", "Sleep 2000", "MousePointer 0"}));
    QCOMPARE(whileWaiting, Art(lit.toLatin1().constData()));
}

void TestTouch::inputDuringTheWaitActsAfterIt_data() {
    QTest::addColumn<QString>("first");  // the device that presses 互动课堂 and starts the wait
    QTest::addColumn<QList<HeldPress>>("during");
    QTest::addColumn<QStringList>("outcome");

    const QPoint irs{58, 258}, freeAnswer{156, 258}, close{496, 13}, mix{473, 13}, logo{250, 100};
    const QStringList wait{"MousePointer 11", "Sleep 2000", "MousePointer 0"};
    const QString productPage = QStringLiteral(
        "Shell C:\\Program Files\\Internet Explorer\\iexplore.exe "
        "http://www.chengling.com.cn/rov-k80.html");

    QTest::newRow("关闭 clicked") << "mouse" << QList<HeldPress>{{"mouse", close, 300}}
                                  << wait + QStringList{"typech"};
    QTest::newRow("关闭 clicked during a tap's wait")
        << "finger" << QList<HeldPress>{{"mouse", close, 300}} << wait + QStringList{"typech"};
    QTest::newRow("关闭 tapped soon after, no double-tap")
        << "finger" << QList<HeldPress>{{"finger", close, 300}} << wait + QStringList{"typech"};
    QTest::newRow("自由问答 clicked: its own wait follows")
        << "mouse" << QList<HeldPress>{{"mouse", freeAnswer, 300}}
        << wait + wait + QStringList{"Form1", "typech"};
    QTest::newRow("自由问答 tapped during a click's wait")
        << "mouse" << QList<HeldPress>{{"finger", freeAnswer, 300}}
        << wait + wait + QStringList{"Form1", "typech"};
    QTest::newRow("互动课堂 clicked again, no double-click")
        << "mouse" << QList<HeldPress>{{"mouse", irs, 600}}
        << wait + wait + QStringList{"Form1", "typech"};
    QTest::newRow("product page clicked") << "mouse" << QList<HeldPress>{{"mouse", logo, 300}}
                                          << wait + QStringList{productPage, "Form1", "typech"};
    QTest::newRow("最小化 clicked") << "mouse" << QList<HeldPress>{{"mouse", mix, 300}}
                                    << wait + QStringList{"Form1 minimised", "typech"};
    QTest::newRow("硬件设置 clicked") << "mouse" << QList<HeldPress>{{"mouse", kSettingsEntry, 300}}
                                      << wait + QStringList{"Form1 minimised", "typech", "Form2"};
    QTest::newRow("自由问答, then 关闭")
        << "mouse" << QList<HeldPress>{{"mouse", freeAnswer, 200}, {"mouse", close, 400}}
        << wait + wait + QStringList{"typech"};
    QTest::newRow("关闭, then 自由问答 where the window was")
        << "mouse" << QList<HeldPress>{{"mouse", close, 200}, {"mouse", freeAnswer, 400}}
        << wait + QStringList{"typech"};
    QTest::newRow("double-click") << "mouse" << QList<HeldPress>{{"mouse", irs, 80}}
                                  << wait + QStringList{"Form1", "typech"};
    QTest::newRow("double-tap") << "finger" << QList<HeldPress>{{"finger", irs, 30}}
                                << wait + QStringList{"Form1", "typech"};
}

// The program blocks for the two seconds; the presses made meanwhile reach it afterwards, in the
// order made and stamped with the time they were made, and act as they would have without the
// wait. Only the second press of a double-click or double-tap does nothing.
void TestTouch::inputDuringTheWaitActsAfterIt() {
    QFETCH(QString, first);
    QFETCH(QList<HeldPress>, during);
    QFETCH(QStringList, outcome);

    // The mouse's stamps are set below; later tests keep theirs far from the real clock.
    struct KeepMouseClock {
        int saved = QTest::lastMouseTimestamp;
        ~KeepMouseClock() { QTest::lastMouseTimestamp = saved; }
    } keepMouseClock;
    ProgramFixture program;
    program.WritePassword(QStringLiteral("123456"));
    QWidget* form1 = program.Show(QStringLiteral("Form1"));
    QVERIFY(QTest::qWaitForWindowExposed(form1));
    const QPointer<QWindow> window = form1->windowHandle();
    const LastStamp stamp;
    quint64 start = 0;
    // The recorded sleep lasts until just after the last press, so the wait has its length on
    // the clock.
    program.runtime.whileSleeping = [&] {
        if (start != 0)
            return;
        start = stamp.value;
        QTest::qSleep(during.last().after + 20);
    };
    Press(first, window, {58, 258});
    QVERIFY(start != 0);

    for (const HeldPress& press : during) {
        // Where the window has gone, the press reaches none of the program's.
        if (window && window->isVisible())
            HandOver(press, window, start + press.after);
        ProgramFixture::DeleteUnloaded();
    }
    QCOMPARE(program.Outcome(), outcome);
}

void TestTouch::hoverEndsWhenTheFingerLifts_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("lit");
    QTest::addColumn<QString>("afterwards");

    QTest::newRow("互动课堂, finger") << "command_IRS"
                                      << "finger"
                                      << "command_irs_b"
                                      << "command_irs_a";
    QTest::newRow("设置查询, finger") << "command_SET"
                                      << "finger"
                                      << "command_set_b"
                                      << "command_set_a";
    QTest::newRow("最小化, finger") << "command_mix"
                                    << "finger"
                                    << "command_mix_b"
                                    << "command_mix_a";
    // The mouse stays where it clicked, and so does its hover.
    QTest::newRow("互动课堂, mouse") << "command_IRS"
                                     << "mouse"
                                     << "command_irs_b"
                                     << "command_irs_b";
    QTest::newRow("设置查询, mouse") << "command_SET"
                                     << "mouse"
                                     << "command_set_b"
                                     << "command_set_b";
}

// A button is lit while the finger touches it, and no longer once it lifts.
void TestTouch::hoverEndsWhenTheFingerLifts() {
    QFETCH(QString, button);
    QFETCH(QString, device);
    QFETCH(QString, lit);
    QFETCH(QString, afterwards);

    ProgramFixture program;
    QWidget* form1 = program.Show(QStringLiteral("Form1"));
    QVERIFY(QTest::qWaitForWindowExposed(form1));
    QWindow* window = form1->windowHandle();
    PictureButton* pressed = Button(form1, button);
    QVERIFY(pressed);
    const QPoint at = pressed->geometry().center();
    // The window system brings the pointer to where the finger lands.
    QEnterEvent enter(at, at, window->mapToGlobal(QPointF(at)));
    QCoreApplication::sendEvent(window, &enter);

    if (device == QLatin1String("finger"))
        QTest::touchEvent(window, Finger()).press(0, at, window);
    else
        QTest::mousePress(window, Qt::LeftButton, {}, at);
    QCOMPARE(Shown(pressed), Art(lit.toLatin1().constData()));
    if (device == QLatin1String("finger"))
        QTest::touchEvent(window, Finger()).release(0, at, window);
    else
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    QCOMPARE(Shown(pressed), Art(afterwards.toLatin1().constData()));
}

void TestTouch::stripDragKeepsThePressedPoint_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<Qt::MouseButton>("button");

    QTest::newRow("finger") << "finger" << Qt::LeftButton;
    QTest::newRow("mouse, right button") << "mouse" << Qt::RightButton;
    QTest::newRow("mouse, middle button") << "mouse" << Qt::MiddleButton;
}

// A finger, and a mouse button the window manager does not move windows with (here there is
// none), move the window by hand. The window keeps its place under the pressed point, wherever
// the pointer was before: a finger does not move it.
void TestTouch::stripDragKeepsThePressedPoint() {
    QFETCH(QString, device);
    QFETCH(Qt::MouseButton, button);

    ProgramFixture program;
    QWidget* form1 = program.Show(QStringLiteral("Form1"));
    QVERIFY(QTest::qWaitForWindowExposed(form1));
    QWindow* window = form1->windowHandle();
    const QPoint start = form1->pos();
    QCursor::setPos(start + QPoint(-300, 400));
    const QPoint pressed(200, 15);
    const QPoint steps[] = {{12, 5}, {37, 23}};

    // The finger's places on the screen, in the window's pixels as the window stands then.
    const auto inWindow = [&](QPoint step) { return pressed + step - (form1->pos() - start); };
    // The window follows each step. Windows reports a move a moment later, so the next step is
    // taken only once the window stands where the last one put it.
    if (device == QLatin1String("finger")) {
        QTest::touchEvent(window, Finger()).press(0, pressed, window);
        for (const QPoint step : steps) {
            QTest::touchEvent(window, Finger()).move(0, inWindow(step), window);
            QTRY_COMPARE(form1->pos(), start + step);
        }
        QTest::touchEvent(window, Finger()).release(0, inWindow(steps[1]), window);
    } else {
        QTest::mousePress(window, button, {}, pressed);
        for (const QPoint step : steps) {
            QTest::mouseMove(window, inWindow(step));
            QTRY_COMPARE(form1->pos(), start + step);
        }
        QTest::mouseRelease(window, button, {}, inWindow(steps[1]));
    }
    QCOMPARE(form1->pos(), start + steps[1]);
}

QTEST_MAIN(TestTouch)
#include "test_touch.moc"
