// Between its renderings the artwork is reduced to the device pixels it covers: each edge at its
// exact place between them, and no halo beside it.

#include <QTest>

#include "platform/look/reduced_picture.h"

namespace {

constexpr int kDark = 64, kLight = 192;

// 30 pixels across, dark left of x = 15 and light from there on; `down` turns it on its side.
QImage Edge(bool down) {
    QImage image(30, 30, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int along = down ? y : x;
            image.setPixel(x, y,
                           along < 15 ? qRgb(kDark, kDark, kDark) : qRgb(kLight, kLight, kLight));
        }
    }
    return image;
}

}  // namespace

class TestReducedPicture : public QObject {
    Q_OBJECT
  private slots:
    void edgeKeepsItsPlace_data();
    void edgeKeepsItsPlace();
};

void TestReducedPicture::edgeKeepsItsPlace_data() {
    QTest::addColumn<bool>("down");
    QTest::addColumn<qreal>("offset");    // where the picture starts, in result pixels
    QTest::addColumn<int>("split");       // the result pixel that the edge cuts
    QTest::addColumn<int>("lightShare");  // of that pixel, in quarters
    // Two thirds of the size: the edge at 10 result pixels from the picture's start.
    QTest::newRow("across, a quarter in") << false << 0.25 << 10 << 3;
    QTest::newRow("across, three quarters in") << false << 0.75 << 10 << 1;
    QTest::newRow("down, a quarter in") << true << 0.25 << 10 << 3;
    QTest::newRow("down, three quarters in") << true << 0.75 << 10 << 1;
}

void TestReducedPicture::edgeKeepsItsPlace() {
    QFETCH(bool, down);
    QFETCH(qreal, offset);
    QFETCH(int, split);
    QFETCH(int, lightShare);

    const QPointF start = down ? QPointF(0, offset) : QPointF(offset, 0);
    const QImage reduced =
        platform::ReducedPicture(Edge(down), QSize(21, 21), QRectF(start, QSizeF(20, 20)));
    QCOMPARE(reduced.size(), QSize(21, 21));
    for (int i = 0; i < 21; ++i) {
        const QRgb pixel = down ? reduced.pixel(7, i) : reduced.pixel(i, 7);
        const int value = qGreen(pixel);
        const QString where = QStringLiteral("pixel %1: %2").arg(i).arg(value);
        if (i < split)
            QVERIFY2(value == kDark, qPrintable(where));
        else if (i > split)
            QVERIFY2(value == kLight, qPrintable(where));
        else  // the pixel's share of each side, within an eighth of their difference
            QVERIFY2(std::abs(value - (kDark + (kLight - kDark) * lightShare / 4)) <=
                         (kLight - kDark) / 8,
                     qPrintable(where));
    }
}

QTEST_GUILESS_MAIN(TestReducedPicture)
#include "test_reduced_picture.moc"
