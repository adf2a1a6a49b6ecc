// Which Qt platform the program runs on, from the environment it is started in.

#include "platform/core/qt_platform_choice.h"

#include <QTest>

class TestQtPlatformChoice : public QObject {
    Q_OBJECT

  private slots:
    void choice_data();
    void choice();
};

namespace {

// A null value stands for a variable that is not set at all.
void SetVariable(const char* name, const QByteArray& value) {
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

const QByteArray kUnset;
const QByteArray kEmpty("");

}  // namespace

void TestQtPlatformChoice::choice_data() {
    QTest::addColumn<QByteArray>("chosen");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("X desktop") << kUnset << QByteArray(":0") << kUnset << QByteArray("xcb");
    QTest::newRow("Wayland desktop with XWayland")
        << kUnset << QByteArray(":1") << QByteArray("wayland-0") << QByteArray("xcb;wayland");
    QTest::newRow("Wayland desktop without XWayland")
        << kUnset << kUnset << QByteArray("wayland-0") << QByteArray("wayland");
    QTest::newRow("empty DISPLAY is no X display")
        << kUnset << kEmpty << QByteArray("/run/user/1000/wayland-1") << QByteArray("wayland");
    QTest::newRow("empty WAYLAND_DISPLAY is no Wayland display")
        << kUnset << QByteArray(":0") << kEmpty << QByteArray("xcb");
    QTest::newRow("an empty choice is no choice")
        << kEmpty << QByteArray(":1") << QByteArray("wayland-0") << QByteArray("xcb;wayland");
    QTest::newRow("user's wayland beside XWayland")
        << QByteArray("wayland") << QByteArray(":1") << QByteArray("wayland-0")
        << QByteArray("wayland");
    QTest::newRow("user's xcb without X display")
        << QByteArray("xcb") << kUnset << QByteArray("wayland-0") << QByteArray("xcb");
    QTest::newRow("user's offscreen on an X desktop")
        << QByteArray("offscreen") << QByteArray(":0") << kUnset << QByteArray("offscreen");
    QTest::newRow("no display at all: Qt's own choice") << kUnset << kUnset << kUnset << kUnset;
    QTest::newRow("no display, empty choice stays") << kEmpty << kEmpty << kEmpty << kEmpty;
}

void TestQtPlatformChoice::choice() {
    QFETCH(QByteArray, chosen);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, expected);
    SetVariable("QT_QPA_PLATFORM", chosen);
    SetVariable("DISPLAY", display);
    SetVariable("WAYLAND_DISPLAY", wayland);

    platform::UseChosenQtPlatform();

    QCOMPARE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"), !expected.isNull());
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), expected);
}

QTEST_APPLESS_MAIN(TestQtPlatformChoice)
#include "test_qt_platform_choice.moc"
