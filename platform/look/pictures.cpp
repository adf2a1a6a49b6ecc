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
#include "platform/look/resource_bytes.h"

namespace platform {

namespace {

constexpr qreal kHighDensity = 1.5;    // the hand pointer's double from here on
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

QPixmap Load(const char* name, const Rendering& rendering) {
    const QString path =
        QLatin1String(":/art/") + QLatin1String(name) + QLatin1String(rendering.suffix);
    QPixmap pixmap;
    if (!QPixmapCache::find(path, &pixmap)) {
        if (rendering.density > kDouble.density && QPixmapCache::cacheLimit() < kLargeCacheKiB)
            QPixmapCache::setCacheLimit(kLargeCacheKiB);
        pixmap = QPixmap::fromImage(UnpackPicture(ResourceBytes(path)));
        pixmap.setDevicePixelRatio(rendering.density);
        QPixmapCache::insert(path, pixmap);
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
    // smaller one scaled up.
    for (const Rendering& rendering : kRenderings) {
        if (devicePixelRatio <= rendering.density)
            return Load(name, rendering);
    }
    return Load(name, std::end(kRenderings)[-1]);
}

QRect DrawPicture(QPainter& painter, QPoint at, const char* name, PictureEdges edges) {
    const QPixmap picture = Picture(name, painter.device()->devicePixelRatioF());
    const QRect logical(at, picture.deviceIndependentSize().toSize());
    const QTransform toDevice = painter.deviceTransform();
    const QRectF exact = toDevice.mapRect(QRectF(logical));
    if (exact.size().toSize() == picture.size()) {
        if (exact.topLeft().toPoint() == exact.topLeft()) {
            painter.drawPixmap(at, picture);
            return logical;
        }
        // A rendering made for this scale at a place between device pixels (an odd place at
        // 250 %) goes to the nearest one, half a pixel off: resampled it would lose its sharpness.
        // The renderings are cut at the same rounded places, so they stay in register.
        const QPointF pixel(std::round(exact.left()), std::round(exact.top()));
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawPixmap(toDevice.inverted().map(pixel), picture);
        painter.restore();
        return logical;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (edges == PictureEdges::FillPixels) {
        // The device pixels between the rounded edges, which Qt gives to the window all the same.
        const QRectF snapped(QPointF(std::round(exact.left()), std::round(exact.top())),
                             QPointF(std::round(exact.right()), std::round(exact.bottom())));
        painter.drawPixmap(toDevice.inverted().mapRect(snapped), picture, QRectF(picture.rect()));
    }
    painter.drawPixmap(QRectF(logical), picture, QRectF(picture.rect()));
    painter.restore();
    return logical;
}

QCursor HandPointer(const QScreen* screen) {
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const bool doubled = screen && screen->devicePixelRatio() >= kHighDensity;
    // The window system takes the hot spot in the picture's own pixels.
    const QPoint hotSpot = doubled ? kHandHotSpot * 2 : kHandHotSpot;
    return QCursor(Load("hand", doubled ? kDouble : kSingle), hotSpot.x(), hotSpot.y());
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
