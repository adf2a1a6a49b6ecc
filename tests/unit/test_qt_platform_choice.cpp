// Which Qt platform the program runs on, and at which scale, from the environment it is started
// in.

#include "platform/core/qt_platform_choice.h"
#include "platform/core/qt_scale_settings.h"

#include <QTest>

class TestQtPlatformChoice : public QObject {
    Q_OBJECT

  private slots:
    void choice_data();
    void choice();
    void scaleSettings_data();
    void scaleSettings();
    void fontDpi_data();
    void fontDpi();
    void scaleProduct_data();
    void scaleProduct();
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

void TestQtPlatformChoice::scaleSettings_data() {
    QTest::addColumn<QByteArray>("scale");    // QT_SCALE_FACTOR
    QTest::addColumn<QByteArray>("screens");  // QT_SCREEN_SCALE_FACTORS
    QTest::addColumn<bool>("scaleKept");
    QTest::addColumn<bool>("screensKept");

    QTest::newRow("negative") << QByteArray("-1") << kUnset << false << false;
    QTest::newRow("zero") << QByteArray("0") << kUnset << false << false;
    QTest::newRow("huge") << QByteArray("1e9") << kUnset << false << false;
    QTest::newRow("not a number") << QByteArray("nan") << kUnset << false << false;
    QTest::newRow("infinite") << QByteArray("inf") << kUnset << false << false;
    QTest::newRow("words") << QByteArray("large") << kUnset << false << false;
    QTest::newRow("just below the smallest") << QByteArray("0.49") << kUnset << false << false;
    QTest::newRow("just above the largest") << QByteArray("8.01") << kUnset << false << false;
    QTest::newRow("double") << QByteArray("2") << kUnset << true << false;
    QTest::newRow("smallest") << QByteArray("0.5") << kUnset << true << false;
    QTest::newRow("largest, spaced") << QByteArray(" 8 ") << kUnset << true << false;
    QTest::newRow("empty is no setting") << kEmpty << kUnset << true << false;
    QTest::newRow("screens by order") << kUnset << QByteArray("1;2") << false << true;
    QTest::newRow("screens by name, trailing separator")
        << kUnset << QByteArray("DP-1=1.5;HDMI-1=2;") << false << true;
    QTest::newRow("one screen negative")
        << QByteArray("2") << QByteArray("DP-1=1.5;HDMI-1=-1") << true << false;
    QTest::newRow("one screen zero") << kUnset << QByteArray("0;1") << false << false;
    QTest::newRow("a screen without a factor") << kUnset << QByteArray("DP-1=") << false << false;
    QTest::newRow("both bad") << QByteArray("nan") << QByteArray("1e9") << false << false;
}

// Factors the windows cannot be drawn at are dropped before Qt reads them; sane ones stay.
void TestQtPlatformChoice::scaleSettings() {
    QFETCH(QByteArray, scale);
    QFETCH(QByteArray, screens);
    QFETCH(bool, scaleKept);
    QFETCH(bool, screensKept);
    SetVariable("QT_SCALE_FACTOR", scale);
    SetVariable("QT_SCREEN_SCALE_FACTORS", screens);

    platform::DropUnusableScaleSettings();

    QCOMPARE(qEnvironmentVariableIsSet("QT_SCALE_FACTOR"), scaleKept);
    QCOMPARE(qgetenv("QT_SCALE_FACTOR"), scaleKept ? scale : kUnset);
    QCOMPARE(qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS"), screensKept);
    QCOMPARE(qgetenv("QT_SCREEN_SCALE_FACTORS"), screensKept ? screens : kUnset);
}

void TestQtPlatformChoice::fontDpi_data() {
    QTest::addColumn<QByteArray>("dpi");
    QTest::addColumn<bool>("kept");

    QTest::newRow("huge") << QByteArray("100000") << false;
    QTest::newRow("just above the largest") << QByteArray("769") << false;
    QTest::newRow("largest") << QByteArray("768") << true;
    QTest::newRow("usual") << QByteArray("96") << true;
    QTest::newRow("smallest") << QByteArray("48") << true;
    QTest::newRow("just below the smallest") << QByteArray("47") << false;
    QTest::newRow("negative") << QByteArray("-96") << false;
    QTest::newRow("huge in hexadecimal, as Qt reads it") << QByteArray("0x186a0") << false;
    QTest::newRow("usual in hexadecimal") << QByteArray("0x60") << true;
    QTest::newRow("a fraction") << QByteArray("96.5") << false;
    QTest::newRow("words") << QByteArray("large") << false;
    QTest::newRow("empty is no setting") << kEmpty << true;
}

// QT_FONT_DPI scales the windows like a factor of it over 96: it is bounded the same way.
void TestQtPlatformChoice::fontDpi() {
    QFETCH(QByteArray, dpi);
    QFETCH(bool, kept);
    SetVariable("QT_FONT_DPI", dpi);

    platform::DropUnusableScaleSettings();

    QCOMPARE(qEnvironmentVariableIsSet("QT_FONT_DPI"), kept);
    QCOMPARE(qgetenv("QT_FONT_DPI"), kept ? dpi : kUnset);
}

void TestQtPlatformChoice::scaleProduct_data() {
    QTest::addColumn<QByteArray>("scale");
    QTest::addColumn<QByteArray>("screens");
    QTest::addColumn<QByteArray>("dpi");
    QTest::addColumn<bool>("scaleKept");

    QTest::newRow("8 times 768 dpi") << QByteArray("8") << kUnset << QByteArray("768") << false;
    QTest::newRow("3 times 288 dpi") << QByteArray("3") << kUnset << QByteArray("288") << false;
    QTest::newRow("2 times 384 dpi: 8") << QByteArray("2") << kUnset << QByteArray("384") << true;
    QTest::newRow("4 times a screen at 3")
        << QByteArray("4") << QByteArray("1;DP-2=3") << kUnset << false;
    QTest::newRow("4 times a screen at 2: 8")
        << QByteArray("4") << QByteArray("2") << kUnset << true;
    // A screen's factor takes the place of the resolution's.
    QTest::newRow("8 times a screen at 1, 768 dpi")
        << QByteArray("8") << QByteArray("1") << QByteArray("768") << true;
    QTest::newRow("8 alone") << QByteArray("8") << kUnset << kUnset << true;
}

// Factors that are each in range still multiply: the product is bounded by the global factor.
void TestQtPlatformChoice::scaleProduct() {
    QFETCH(QByteArray, scale);
    QFETCH(QByteArray, screens);
    QFETCH(QByteArray, dpi);
    QFETCH(bool, scaleKept);
    SetVariable("QT_SCALE_FACTOR", scale);
    SetVariable("QT_SCREEN_SCALE_FACTORS", screens);
    SetVariable("QT_FONT_DPI", dpi);

    platform::DropUnusableScaleSettings();

    QCOMPARE(qgetenv("QT_SCALE_FACTOR"), scaleKept ? scale : kUnset);
    QCOMPARE(qgetenv("QT_SCREEN_SCALE_FACTORS"), screens);
    QCOMPARE(qgetenv("QT_FONT_DPI"), dpi);
}

QTEST_APPLESS_MAIN(TestQtPlatformChoice)
#include "test_qt_platform_choice.moc"
