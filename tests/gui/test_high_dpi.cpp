/*
 * Checks at device pixel ratio 2 that each chosen Form1 control shows exactly the matching region
 * of the 2x source JPEG. The window is grabbed whole. Each control's logical geometry is doubled
 * into device pixels and cropped from the grab. The source rectangle is doubled in the same way
 * and cropped from the picture. The two crops are then compared channel by channel within a small
 * tolerance.
 */
#include <QTest>

#include "../support/program_test_case.h"
#include "platform/forms/form.h"

namespace {

QImage Rgb(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

QRect Doubled(const QRect& rect) {
    return {rect.topLeft() * 2, rect.size() * 2};
}

// Largest and mean difference of any colour channel; JPEG decoding may differ by a step or two.
struct Difference {
    int largest = 0;
    double mean = 0;
};

// The mean divides the summed absolute differences by three channels times the pixel count. The
// caller checks first that both images have the same size.
Difference Compare(const QImage& a, const QImage& b) {
    Difference difference;
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                difference.largest = std::max(difference.largest, std::abs(d));
                sum += std::abs(d);
            }
        }
    }
    difference.mean = double(sum) / (3.0 * a.width() * a.height());
    return difference;
}

}  // namespace

// The main window at device pixel ratio 2 (QT_SCALE_FACTOR=2): every picture comes from its
// 2x rendering, and each control stands exactly over its part of the painting.
class TestHighDpi : public ProgramTestCase {
    Q_OBJECT

  private slots:
    void initTestCase();

    void areasShowTheirDoubledPictures_data();
    void areasShowTheirDoubledPictures();
};

void TestHighDpi::initTestCase() {
    // This is an exact byte comparison, so a factor written as "2.0" fails it.
    QVERIFY2(qgetenv("QT_SCALE_FACTOR") == "2", "run with QT_SCALE_FACTOR=2");
}

void TestHighDpi::areasShowTheirDoubledPictures_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QRect>("source");  // logical pixels of the picture

    const QRect functionButton(0, 0, 89, 90);
    const QRect windowButton(0, 0, 21, 21);
    QTest::newRow("IRS") << "command_IRS"
                         << "command_irs_a" << functionButton;
    QTest::newRow("FREE") << "command_FREE"
                          << "command_free_a" << functionButton;
    QTest::newRow("EXAM") << "command_EXAM"
                          << "command_exam_a" << functionButton;
    QTest::newRow("EDIT") << "command_EDIT"
                          << "command_edit_a" << functionButton;
    QTest::newRow("SET") << "command_SET"
                         << "command_set_a" << functionButton;
    QTest::newRow("mix") << "command_mix"
                         << "command_mix_a" << windowButton;
    QTest::newRow("close") << "command_close"
                           << "command_close_a" << windowButton;
    // Bare click areas: the window's own painting shows through them.
    QTest::newRow("drag strip") << "Label7"
                                << "form1_background" << QRect(32, 0, 431, 30);
    QTest::newRow("logo area") << "Label_url"
                               << "form1_background" << QRect(48, 64, 409, 73);
}

void TestHighDpi::areasShowTheirDoubledPictures() {
    QFETCH(QString, control);
    QFETCH(QString, picture);
    QFETCH(QRect, source);

    QWidget* form1 = program_->Show(QStringLiteral("Form1"));
    QVERIFY(form1);
    const QPixmap grabbed = form1->grab();
    QCOMPARE(grabbed.devicePixelRatio(), 2.0);
    // 1020 by 734 device pixels is a window of 510 by 367 logical pixels.
    QCOMPARE(grabbed.size(), QSize(1020, 734));

    auto* widget = form1->findChild<QWidget*>(control);
    QVERIFY(widget);
    // Equal logical sizes make the doubled crops equal too: 89x90 becomes 178x180 on both sides.
    QCOMPARE(widget->size(), source.size());
    // A control at (10, 20) of size 21x21 is cropped from the grab at (20, 40) with size 42x42.
    const QImage shown = Rgb(grabbed.toImage().copy(Doubled(widget->geometry())));

    // The source the build packed, so that packing and drawing are both checked.
    const QImage doubled(QStringLiteral(CHENGLING_ART_SOURCES "/%1@2x.jpg").arg(picture));
    QVERIFY(!doubled.isNull());
    const QImage expected = Rgb(doubled.copy(Doubled(source)));
    QCOMPARE(shown.size(), expected.size());

    const Difference difference = Compare(shown, expected);
    // A difference of up to 8 levels on any channel is accepted, with an average of at most half a
    // level.
    QVERIFY2(
        difference.largest <= 8 && difference.mean <= 0.5,
        qPrintable(
            QStringLiteral("largest %1, mean %2").arg(difference.largest).arg(difference.mean)));
}

QTEST_MAIN(TestHighDpi)
#include "test_high_dpi.moc"
