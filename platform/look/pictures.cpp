#include "platform/look/pictures.h"

#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QList>
#include <QPainter>
#include <QPixmapCache>
#include <QPointF>
#include <QRectF>
#include <QScreen>
#include <QSize>
#include <QString>
#include <QTransform>
#include <cmath>
#include <iterator>

#include "platform/look/packed_picture.h"
#include "platform/look/reduced_picture.h"
#include "platform/look/resource_bytes.h"

namespace platform {

namespace {

constexpr int kHandSide = 32;          // the hand pointer's logical size
constexpr QPoint kHandHotSpot{10, 1};  // the tip of the raised forefinger
// The main window's largest pictures alone nearly fill Qt's default cache of 10 MiB; one pushed
// out would be unpacked anew at its next paint.
constexpr int kLargeCacheKiB = 32 * 1024;

// The renderings of the artwork, by the device pixel ratio each is made for.
struct Rendering {
    qreal density;
    const char* suffix;
};
constexpr Rendering kSingle{1.0, ".pixels"};
constexpr Rendering kDouble{2.0, "@2x.pixels"};
constexpr Rendering kRenderings[] = {kSingle, kDouble, {2.5, "@2.5x.pixels"}, {3.0, "@3x.pixels"}};

void MakeRoomForLargePictures() {
    if (QPixmapCache::cacheLimit() < kLargeCacheKiB)
        QPixmapCache::setCacheLimit(kLargeCacheKiB);
}

QPixmap Load(const char* name, const Rendering& rendering) {
    const QString path =
        QLatin1String(":/art/") + QLatin1String(name) + QLatin1String(rendering.suffix);
    QPixmap pixmap;
    if (!QPixmapCache::find(path, &pixmap)) {
        if (rendering.density > kDouble.density)
            MakeRoomForLargePictures();
        pixmap = QPixmap::fromImage(UnpackPicture(ResourceBytes(path)));
        pixmap.setDevicePixelRatio(rendering.density);
        QPixmapCache::insert(path, pixmap);
    }
    return pixmap;
}

// Draws `picture` pixel for pixel with its top-left corner on the device pixel `at`.
void DrawUnscaled(QPainter& painter, QPoint at, const QPixmap& picture) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawPixmap(painter.deviceTransform().inverted().map(QPointF(at)), picture);
    painter.restore();
}

// A picture reduced from a larger rendering for `density` to `size` device pixels, over which it
// lies at `place`; made once.
QPixmap Reduced(const char* name, const QPixmap& rendering, QSize size, const QRectF& place,
                qreal density) {
    const QString key = QStringLiteral(":/art/%1@%2/%3x%4/%5,%6,%7,%8")
                            .arg(QLatin1String(name))
                            .arg(density)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(place.left())
                            .arg(place.top())
                            .arg(place.width())
                            .arg(place.height());
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        // Kept beside the rendering it is made from.
        MakeRoomForLargePictures();
        QImage reduced = ReducedPicture(rendering.toImage(), size, place);
        if (rendering.hasAlphaChannel()) {
            // A picture with transparency (the hand pointer) keeps the hard edges of its
            // renderings: a soft rim would blur it.
            reduced = reduced.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < reduced.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(reduced.scanLine(y));
                for (int x = 0; x < reduced.width(); ++x)
                    line[x] = qAlpha(line[x]) < 128 ? 0 : (line[x] | 0xff000000u);
            }
        }
        pixmap = QPixmap::fromImage(reduced);
        pixmap.setDevicePixelRatio(density);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

class NoPictureEngine final : public QIconEngine {
  public:
    void paint(QPainter*, const QRect&, QIcon::Mode, QIcon::State) override {}
    QPixmap pixmap(const QSize&, QIcon::Mode, QIcon::State) override { return {}; }
    QIconEngine* clone() const override { return new NoPictureEngine; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {}; }
    // Not null, or the window would fall back to the application's icon.
    bool isNull() override { return false; }
};

}  // namespace

QPixmap Picture(const char* name, qreal devicePixelRatio) {
    // Between two renderings the larger one, scaled down, keeps more of the drawing than the
    // smaller one scaled up. In the renderings of a whole density every edge that the drawings
    // put on a whole logical pixel falls on a whole device pixel, where the 2.5x one blurs half
    // of those: reduced from a whole one, such an edge stays sharp.
    for (const Rendering& rendering : kRenderings) {
        if (devicePixelRatio == rendering.density ||
            (devicePixelRatio < rendering.density &&
             rendering.density == std::floor(rendering.density)))
            return Load(name, rendering);
    }
    return Load(name, std::end(kRenderings)[-1]);
}

QRect DrawPicture(QPainter& painter, QPoint at, const char* name, PictureEdges edges) {
    const qreal density = painter.device()->devicePixelRatioF();
    const QPixmap picture = Picture(name, density);
    const QRect logical(at, picture.deviceIndependentSize().toSize());
    const QTransform toDevice = painter.deviceTransform();
    const QRectF exact = toDevice.mapRect(QRectF(logical));
    // The device pixels between the rounded edges.
    const QRect snapped(QPoint(qRound(exact.left()), qRound(exact.top())),
                        QPoint(qRound(exact.right()), qRound(exact.bottom())) - QPoint(1, 1));
    if (exact.size().toSize() == picture.size() && exact.topLeft().toPoint() == exact.topLeft()) {
        painter.drawPixmap(at, picture);
        return logical;
    }
    if (exact.size().toSize() == picture.size()) {
        // A rendering made for this scale at a place between device pixels (an odd place at
        // 250 %) goes to the nearest one, half a pixel off: resampled it would lose its sharpness.
        // The renderings are cut at the same rounded places, so they stay in register.
        DrawUnscaled(painter, snapped.topLeft(), picture);
        return logical;
    }
    if (picture.devicePixelRatio() > density) {
        // Between the renderings the larger one is reduced to the device pixels that the picture
        // covers, once, with a filter that keeps its detail and its place between them.
        DrawUnscaled(
            painter, snapped.topLeft(),
            Reduced(name, picture, snapped.size(), exact.translated(-snapped.topLeft()), density));
        return logical;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (edges == PictureEdges::FillPixels) {
        // The device pixels between the rounded edges, which Qt gives to the window all the same.
        painter.drawPixmap(toDevice.inverted().mapRect(QRectF(snapped)), picture,
                           QRectF(picture.rect()));
    }
    painter.drawPixmap(QRectF(logical), picture, QRectF(picture.rect()));
    painter.restore();
    return logical;
}

QCursor HandPointer(const QScreen* screen) {
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const qreal density = screen ? screen->devicePixelRatio() : kSingle.density;
    QPixmap hand = Picture("hand", density);
    if (hand.devicePixelRatio() > density) {
        const int side = qRound(kHandSide * density);
        hand = Reduced("hand", hand, QSize(side, side), QRectF(0, 0, side, side), density);
    }
    // The window system takes the hot spot in the picture's own pixels.
    const QPoint hotSpot = (QPointF(kHandHotSpot) * hand.devicePixelRatio()).toPoint();
    return QCursor(hand, hotSpot.x(), hotSpot.y());
}

QIcon ProgramIcon() {
    QIcon icon;
    // The taskbar's size and its double. Every size is decoded and handed to the window manager
    // before the window is mapped; a 256-pixel one cost more than the whole background picture.
    for (const char* picture : {"icon_32", "icon_64"})
        icon.addPixmap(Load(picture, kSingle));
    return icon;
}

QIcon NoIcon() {
    return QIcon(new NoPictureEngine);
}

}  // namespace platform
