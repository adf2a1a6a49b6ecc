#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "../support/program_fixture.h"
#include "platform/forms/dispatch.h"
#include "platform/forms/form.h"
#include "platform/forms/message_box.h"
#include "platform/forms/qt_runtime.h"

namespace {

constexpr QPoint kSetButton{451, 258};  // 设置查询: the notice at once

QScreen* ScreenAt(int index) {
    return QGuiApplication::screens().value(index);
}

// The density the hand over a window's clickable controls is drawn for; 0 when the controls
// disagree or none shows it.
qreal HandDensity(const QWidget& window) {
    qreal density = 0;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (control->cursor().shape() != Qt::BitmapCursor)
            continue;
        const qreal own = control->cursor().pixmap().devicePixelRatio();
        if (density != 0 && own != density)
            return 0;
        density = own;
    }
    return density;
}

void MoveOnto(QWidget& window, int screen) {
    window.move(ScreenAt(screen)->availableGeometry().topLeft() + QPoint(40, 30));
}

}  // namespace

// A projector beside the laptop: two offscreen screens side by side, the second (not primary) at
// scale 1.5. Every window opens on the screen of the window it opens for, wherever the primary
// screen is, and draws its hand for that screen.
class TestScreens : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void windowsOpenOnTheirOwnersScreen_data();
    void windowsOpenOnTheirOwnersScreen();
    void handFollowsTheMainWindow();
    void boxStandsOverItsWindow_data();
    void boxStandsOverItsWindow();
    void boxOfAHandlerOpensOverItsWindow();
    void shownAgainForAWindowOnAnotherScreen_data();
    void shownAgainForAWindowOnAnotherScreen();
    void windowsOffTheScreensComeBack_data();
    void windowsOffTheScreensComeBack();
};

void TestScreens::initTestCase() {
    QCOMPARE(QGuiApplication::screens().size(), 2);
    QCOMPARE(ScreenAt(0), QGuiApplication::primaryScreen());
    QCOMPARE(ScreenAt(1)->devicePixelRatio(), 1.5);
}

void TestScreens::windowsOpenOnTheirOwnersScreen_data() {
    QTest::addColumn<int>("screen");
    QTest::addColumn<qreal>("density");
    QTest::newRow("main window on the laptop") << 0 << 1.0;
    QTest::newRow("main window on the projector") << 1 << 1.5;
}

void TestScreens::windowsOpenOnTheirOwnersScreen() {
    QFETCH(int, screen);
    QFETCH(qreal, density);
    ProgramFixture program;
    program.WritePassword(QStringLiteral("123456"));
    platform::Form* form1 = program.Show(QStringLiteral("Form1"));
    QCOMPARE(form1->screen(), ScreenAt(0));
    MoveOnto(*form1, screen);
    QCOMPARE(form1->screen(), ScreenAt(screen));
    const QRect area = ScreenAt(screen)->availableGeometry();

    const auto assertOpened = [&](const char* name) {
        const QWidget* window = program.forms.Loaded(QString::fromLatin1(name));
        QVERIFY2(window, name);
        QCOMPARE(window->screen(), ScreenAt(screen));
        QCOMPARE(window->pos(), platform::CentredOn(area, window->size()));
        QCOMPARE(HandDensity(*window), density);
    };
    ClickAt(form1, kSetButton);
    assertOpened("typech");
    if (QTest::currentTestFailed())
        return;
    program.forms.Unload(*program.forms.Loaded(QStringLiteral("typech")));

    ClickAt(form1, kSettingsEntry);
    assertOpened("Form2");
    if (QTest::currentTestFailed())
        return;
    // The login is moved back to the laptop: the hardware settings follow the login, not the
    // main window.
    QWidget* login = program.forms.Loaded(QStringLiteral("Form2"));
    MoveOnto(*login, 0);
    auto* password = login->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
    QTest::keyClicks(password, QStringLiteral("123456"));
    QTest::keyClick(password, Qt::Key_Return);
    const QWidget* settings = program.forms.Loaded(QStringLiteral("typech1"));
    QVERIFY(settings);
    QCOMPARE(settings->screen(), ScreenAt(0));
    QCOMPARE(settings->pos(),
             platform::CentredOn(ScreenAt(0)->availableGeometry(), settings->size()));
}

void TestScreens::handFollowsTheMainWindow() {
    ProgramFixture program;
    platform::Form* form1 = program.Show(QStringLiteral("Form1"));
    QCOMPARE(HandDensity(*form1), 1.0);
    MoveOnto(*form1, 1);
    QCOMPARE(HandDensity(*form1), 1.5);
    MoveOnto(*form1, 0);
    QCOMPARE(HandDensity(*form1), 1.0);
}

void TestScreens::boxStandsOverItsWindow_data() {
    QTest::addColumn<int>("screen");
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<bool>("inTheCorner");
    QTest::newRow("over a window on the laptop") << 0 << false << false;
    QTest::newRow("over a window on the projector") << 1 << false << false;
    QTest::newRow("window minimised on the projector") << 1 << true << false;
    QTest::newRow("window half off the projector's corner") << 1 << false << true;
}

void TestScreens::boxStandsOverItsWindow() {
    QFETCH(int, screen);
    QFETCH(bool, minimised);
    QFETCH(bool, inTheCorner);
    const QRect area = ScreenAt(screen)->availableGeometry();
    QWidget owner;
    owner.resize(347, 157);
    MoveOnto(owner, screen);
    // In the corner the window's middle stays on its screen, its right and bottom edges do not.
    owner.move(inTheCorner ? area.bottomRight() - QPoint(200, 100)
                           : owner.pos() + QPoint(200, 120));
    owner.show();
    if (minimised)
        owner.showMinimized();
    QCOMPARE(owner.screen(), ScreenAt(screen));

    const platform::MessageBox box(QStringLiteral("无效的密码，请重试!"), QStringLiteral("登录"),
                                   &owner);
    QCOMPARE(box.screen(), ScreenAt(screen));
    const QString where = QStringLiteral("box at %1,%2").arg(box.x()).arg(box.y());
    if (inTheCorner) {
        QVERIFY2(area.contains(box.frameGeometry()), qPrintable(where));
        QCOMPARE(box.frameGeometry().bottomRight(), area.bottomRight());
        return;
    }
    const QRect over = minimised ? area : owner.frameGeometry();
    QVERIFY2((box.geometry().center() - over.center()).manhattanLength() <= 2, qPrintable(where));
}

// The box a window's handler opens through the program's runtime stands over that window, not
// on the primary screen nor under the pointer.
void TestScreens::boxOfAHandlerOpensOverItsWindow() {
    QWidget owner;
    owner.resize(347, 157);
    MoveOnto(owner, 1);
    owner.show();
    QCursor::setPos(ScreenAt(0)->geometry().center());
    platform::QtRuntime runtime({.title = QStringLiteral("程序"), .singleCopyName = {}});

    QRect shownAt;
    const QScreen* shownOn = nullptr;
    QTimer::singleShot(0, &owner, [&] {
        auto* box = qobject_cast<platform::MessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        shownAt = box->geometry();
        shownOn = box->screen();
        box->accept();
    });
    platform::Dispatch(&owner, [&] { runtime.MsgBox(QStringLiteral("型号设置成功"), {}); });

    QCOMPARE(shownOn, ScreenAt(1));
    QVERIFY((shownAt.center() - owner.frameGeometry().center()).manhattanLength() <= 2);
}

void TestScreens::shownAgainForAWindowOnAnotherScreen_data() {
    QTest::addColumn<int>("noticeOn");
    QTest::addColumn<int>("mainOn");
    QTest::newRow("both on the laptop: the notice stays put") << 0 << 0;
    QTest::newRow("both on the projector: the notice stays put") << 1 << 1;
    QTest::newRow("notice on the laptop, main window on the projector") << 0 << 1;
    QTest::newRow("notice on the projector, main window on the laptop") << 1 << 0;
}

// The notice is shown again by a function pressed on the main window: on the main window's
// screen, where the teacher is looking.
void TestScreens::shownAgainForAWindowOnAnotherScreen() {
    QFETCH(int, noticeOn);
    QFETCH(int, mainOn);
    ProgramFixture program;
    platform::Form* form1 = program.Show(QStringLiteral("Form1"));
    MoveOnto(*form1, noticeOn);
    ClickAt(form1, kSetButton);
    QWidget* notice = program.forms.Loaded(QStringLiteral("typech"));
    QVERIFY(notice);
    QCOMPARE(notice->screen(), ScreenAt(noticeOn));
    // Where the teacher would find it again: not where it opened.
    notice->move(notice->pos() + QPoint(-20, 15));
    const QPoint before = notice->pos();

    MoveOnto(*form1, mainOn);
    ClickAt(form1, kSetButton);
    QCOMPARE(program.forms.Loaded(QStringLiteral("typech")), notice);
    QCOMPARE(notice->screen(), ScreenAt(mainOn));
    if (noticeOn == mainOn)
        QCOMPARE(notice->pos(), before);
    else
        QCOMPARE(notice->pos(),
                 platform::CentredOn(ScreenAt(mainOn)->availableGeometry(), notice->size()));
}

void TestScreens::windowsOffTheScreensComeBack_data() {
    // Where the window stands, as an offset from the projector's top-left corner; the screen it
    // should stand on after, and whether it stays put there.
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<int>("screen");
    QTest::addColumn<bool>("staysPut");
    QTest::newRow("inside the projector") << QPoint(40, 30) << 1 << true;
    QTest::newRow("inside the laptop") << QPoint(-600, 30) << 0 << true;
    QTest::newRow("hanging off the projector's right edge") << QPoint(700, 30) << 1 << false;
    QTest::newRow("hanging off the projector's bottom") << QPoint(40, 450) << 1 << false;
    QTest::newRow("astride, most of it on the laptop") << QPoint(-250, 30) << 0 << false;
    QTest::newRow("astride, most of it on the projector") << QPoint(-60, 30) << 1 << false;
    QTest::newRow("beyond every screen, nearest the projector") << QPoint(2000, 100) << 1 << false;
    QTest::newRow("above every screen, nearest the laptop") << QPoint(-900, -500) << 0 << false;
}

void TestScreens::windowsOffTheScreensComeBack() {
    QFETCH(QPoint, offset);
    QFETCH(int, screen);
    QFETCH(bool, staysPut);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(312, 191);
    const QPoint start = ScreenAt(1)->geometry().topLeft() + offset;
    window.move(start);
    window.show();

    platform::KeepOnScreens(window);
    QCOMPARE(window.screen(), ScreenAt(screen));
    const QRect area = ScreenAt(screen)->availableGeometry();
    QCOMPARE(window.pos(), staysPut ? start : platform::CentredOn(area, window.size()));
    QVERIFY(ScreenAt(screen)->geometry().contains(window.frameGeometry()));
}

QTEST_MAIN(TestScreens)
#include "test_screens.moc"
