#include <QScreen>
#include <QTest>

#include "../support/program_fixture.h"
#include "platform/forms/form.h"

// Where the windows open: centred on the screen, and never with the top-left corner (the title
// strip with the minimise and close buttons) off a screen that is smaller than the window.
class TestWindowPlacement : public QObject {
    Q_OBJECT

  private slots:
    void centredOn_data();
    void centredOn();
    void mainWindowLargerThanTheScreen();
};

void TestWindowPlacement::centredOn_data() {
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("topLeft");

    QTest::newRow("smaller: centred")
        << QRect(0, 0, 1024, 768) << QSize(510, 367) << QPoint(257, 200);
    QTest::newRow("as large: at the corner")
        << QRect(0, 0, 510, 367) << QSize(510, 367) << QPoint(0, 0);
    QTest::newRow("wider and taller") << QRect(0, 0, 426, 341) << QSize(510, 367) << QPoint(0, 0);
    QTest::newRow("wider only") << QRect(0, 0, 426, 768) << QSize(510, 367) << QPoint(0, 200);
    QTest::newRow("taller only") << QRect(0, 0, 1024, 300) << QSize(510, 367) << QPoint(257, 0);
    QTest::newRow("second screen, larger window")
        << QRect(1280, 24, 426, 317) << QSize(510, 367) << QPoint(1280, 24);
}

void TestWindowPlacement::centredOn() {
    QFETCH(QRect, area);
    QFETCH(QSize, size);
    QFETCH(QPoint, topLeft);

    QCOMPARE(platform::CentredOn(area, size), topLeft);
}

// Runs at scale 3 on an 800 x 600 offscreen screen: the 510 x 367 window is larger than it.
void TestWindowPlacement::mainWindowLargerThanTheScreen() {
    ProgramFixture program;
    QWidget* form1 = program.Show(QStringLiteral("Form1"));
    QVERIFY(form1);
    const QRect screen = form1->screen()->availableGeometry();
    QVERIFY2(screen.width() < form1->width(), "the screen is not smaller than the window");
    QCOMPARE(form1->pos(), screen.topLeft());
}

QTEST_MAIN(TestWindowPlacement)
#include "test_window_placement.moc"
