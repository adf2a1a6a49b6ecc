#include <QCursor>
#include <QPainter>
#include <QTest>

#include "../support/program_test_case.h"
#include "platform/forms/form.h"

// The skin at every scale a desktop offers (QT_SCALE_FACTOR 1, 1.25, 1.5, 1.75, 2, 2.25, 2.5, 2.75,
// 3).
class TestScales : public ProgramTestCase {
    Q_OBJECT

  private slots:
    void buttonEdgesShowThePainting_data();
    void buttonEdgesShowThePainting();
    void captionsSitInTheMiddleOfTheirPlates_data();
    void captionsSitInTheMiddleOfTheirPlates();
    void handFitsTheScale();
};

namespace {

int Difference(QRgb p, QRgb q) {
    return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                     std::abs(qBlue(p) - qBlue(q))});
}

}  // namespace

// The main window's picture buttons are cut from its background, so where a button meets the
// background no seam, gap or doubled edge may show. At a fractional scale a control's edges fall
// inside device pixels; each of them must still show the painting, never the button's back colour.
void TestScales::buttonEdgesShowThePainting_data() {
    QTest::addColumn<QString>("control");
    for (const char* control : {"command_IRS", "command_FREE", "command_EXAM", "command_EDIT",
                                "command_SET", "command_mix", "command_close"})
        QTest::newRow(control) << QString::fromLatin1(control);
}

void TestScales::buttonEdgesShowThePainting() {
    QFETCH(QString, control);

    QWidget* form1 = program_->Show(QStringLiteral("Form1"));
    QVERIFY(form1);
    const QPixmap grabbed = form1->grab();
    const qreal scale = grabbed.devicePixelRatio();
    QCOMPARE(scale, qgetenv("QT_SCALE_FACTOR").toDouble());
    const QImage shown = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
    // The painting as the window draws it: the rendering of the next density up at its exact
    // scale.
    const int density = scale <= 1 ? 1 : scale <= 2 ? 2 : 3;
    QImage painting(QStringLiteral(CHENGLING_ART_SOURCES "/form1_background%1.jpg")
                        .arg(density > 1 ? QStringLiteral("@%1x").arg(density) : QString()));
    QVERIFY(!painting.isNull());
    painting.setDevicePixelRatio(density);
    QImage background(shown.size(), QImage::Format_RGB32);
    {
        QPainter painter(&background);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(scale, scale);
        painter.drawImage(0, 0, painting);
    }

    auto* widget = form1->findChild<QWidget*>(control);
    QVERIFY(widget);
    const QRect logical = widget->geometry();
    const int left = qRound(logical.left() * scale);
    const int right = qRound((logical.left() + logical.width()) * scale);  // first pixel after
    const int top = qRound(logical.top() * scale);
    const int bottom = qRound((logical.top() + logical.height()) * scale);

    // Each edge of the button, and the background's pixels just outside it, down the middle half
    // of the edge (the corners of the window buttons lie on the painted title strip's rim).
    struct Edge {
        QPoint from, step;
        int length;
    };
    const int across = right - left, down = bottom - top;
    const Edge edges[] = {
        {{left - 1, top + down / 4}, {0, 1}, down / 2},
        {{left, top + down / 4}, {0, 1}, down / 2},
        {{right - 1, top + down / 4}, {0, 1}, down / 2},
        {{right, top + down / 4}, {0, 1}, down / 2},
        {{left + across / 4, top - 1}, {1, 0}, across / 2},
        {{left + across / 4, top}, {1, 0}, across / 2},
        {{left + across / 4, bottom - 1}, {1, 0}, across / 2},
        {{left + across / 4, bottom}, {1, 0}, across / 2},
    };
    for (const Edge& edge : edges) {
        const QPoint across(edge.step.y(), edge.step.x());
        for (int i = 0; i < edge.length; ++i) {
            const QPoint at = edge.from + edge.step * i;
            if (!shown.rect().contains(at))
                continue;
            // A device pixel that the edge cuts shows the painting on either side of the cut.
            int difference = 255;
            for (const QPoint& near : {at - across, at, at + across}) {
                if (background.rect().contains(near))
                    difference =
                        std::min(difference, Difference(shown.pixel(at), background.pixel(near)));
            }
            // The buttons' own pictures went through JPEG on their own; a seam differs by far more.
            QVERIFY2(difference <= 32,
                     qPrintable(QStringLiteral("pixel (%1, %2) differs by %3 from the painting")
                                    .arg(at.x())
                                    .arg(at.y())
                                    .arg(difference)));
        }
    }
}

// The white captions drawn over the blue button plates: as far from the plate's top as from its
// bottom, clear of the outline.
void TestScales::captionsSitInTheMiddleOfTheirPlates_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("plate");

    QTest::newRow("notice 确定") << "typech"
                                 << "Image1";
    QTest::newRow("notice 取消") << "typech"
                                 << "Image2";
    QTest::newRow("hardware settings 确定") << "typech1"
                                            << "Image1";
    QTest::newRow("hardware settings 取消") << "typech1"
                                            << "Image2";
    QTest::newRow("main window 硬件设置") << "Form1"
                                          << "Image1";
}

void TestScales::captionsSitInTheMiddleOfTheirPlates() {
    QFETCH(QString, window);
    QFETCH(QString, plate);

    QWidget* form = program_->Show(window);
    QVERIFY(form);
    const QPixmap grabbed = form->grab();
    const qreal scale = grabbed.devicePixelRatio();
    const QImage shown = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
    auto* image = form->findChild<QWidget*>(plate);
    QVERIFY(image);
    const QRect logical = image->geometry();
    const int top = qRound(logical.top() * scale);
    const int bottom = qRound((logical.top() + logical.height()) * scale);  // first row after
    // Away from the rounded ends, where the light panel shows in the plate's corners.
    const int left = qRound((logical.left() + 12) * scale);
    const int right = qRound((logical.right() - 12) * scale);

    int inkTop = bottom, inkBottom = top - 1;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const QRgb pixel = shown.pixel(x, y);
            if (qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200) {
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
        }
    }
    QVERIFY2(inkBottom >= inkTop, "no caption on the plate");
    const int above = inkTop - top, below = bottom - 1 - inkBottom;
    const QString where =
        QStringLiteral("%1 rows above the caption, %2 below").arg(above).arg(below);
    QVERIFY2(below >= 2 * scale, qPrintable(where));
    QVERIFY2(std::abs(above - below) <= 1.5 * scale, qPrintable(where));
}

// The pointing hand over the main window's 硬件设置: 32 logical pixels square in device pixels
// (96 at 300 %, 80 at 250 %), and its hot spot on the tip of the forefinger, not where the tip lies
// in a picture of another size.
void TestScales::handFitsTheScale() {
    QWidget* form1 = program_->Show(QStringLiteral("Form1"));
    QVERIFY(form1);
    const qreal scale = form1->devicePixelRatioF();
    const QCursor hand = form1->findChild<QWidget*>(QStringLiteral("Label8"))->cursor();
    QCOMPARE(hand.shape(), Qt::BitmapCursor);
    const int side = qRound(32 * scale);
    QCOMPARE(hand.pixmap().size(), QSize(side, side));
    QCOMPARE(hand.pixmap().devicePixelRatio(), scale);

    // The hot spot is given in the picture's own pixels, as the X server takes it.
    const QImage picture = hand.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    const QPoint hotSpot = hand.hotSpot();
    const auto opaque = [&](int x, int y) { return qAlpha(picture.pixel(x, y)) >= 128; };
    QVERIFY2(picture.rect().contains(hotSpot) && opaque(hotSpot.x(), hotSpot.y()),
             "the hot spot is off the hand");
    // The tip: nothing of the hand above it in its column and the hand's top row no more than a
    // pixel above it (at a fractional scale the tip's edge can fall inside a device pixel).
    for (int y = 0; y < hotSpot.y() - 1; ++y)
        QVERIFY2(!opaque(hotSpot.x(), y), "the hot spot lies below the finger's tip");
    int top = 0;
    const auto rowIsEmpty = [&](int y) {
        for (int x = 0; x < side; ++x) {
            if (opaque(x, y))
                return false;
        }
        return true;
    };
    while (rowIsEmpty(top))
        ++top;
    QVERIFY2(
        hotSpot.y() - top <= 1,
        qPrintable(
            QStringLiteral("hot spot at row %1, the tip at row %2").arg(hotSpot.y()).arg(top)));
}

QTEST_MAIN(TestScales)
#include "test_scales.moc"
