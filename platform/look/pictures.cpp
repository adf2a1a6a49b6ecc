#include "platform/look/pictures.h"

#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QScreen>
#include <cmath>

#include "platform/look/packed_picture.h"
#include "platform/look/resource_bytes.h"

namespace platform {

namespace {

constexpr qreal kHighDensity = 1.5;    // the hand pointer's double from here on
constexpr QPoint kHandHotSpot{10, 1};  // the tip of the raised forefinger
// The main window's triple pictures alone nearly fill Qt's default cache of 10 MiB; one pushed
// out would be unpacked anew at its next paint.
constexpr int kTripleCacheKiB = 32 * 1024;

QString PackedName(const char* name, int density) {
    static constexpr const char* kSuffixes[] = {".pixels", "@2x.pixels", "@3x.pixels"};
    return QLatin1String(":/art/") + QLatin1String(name) + QLatin1String(kSuffixes[density - 1]);
}

QPixmap Load(const char* name, int density) {
    const QString path = PackedName(name, density);
    QPixmap pixmap;
    if (!QPixmapCache::find(path, &pixmap)) {
        if (density == 3 && QPixmapCache::cacheLimit() < kTripleCacheKiB)
            QPixmapCache::setCacheLimit(kTripleCacheKiB);
        pixmap = QPixmap::fromImage(UnpackPicture(ResourceBytes(path)));
        pixmap.setDevicePixelRatio(density);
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
    return Load(name, devicePixelRatio <= 1.0 ? 1 : devicePixelRatio <= 2.0 ? 2 : 3);
}

QRect DrawPicture(QPainter& painter, QPoint at, const char* name, PictureEdges edges) {
    const QPixmap picture = Picture(name, painter.device()->devicePixelRatioF());
    const QRect logical(at, picture.deviceIndependentSize().toSize());
    const QTransform toDevice = painter.deviceTransform();
    const QRectF exact = toDevice.mapRect(QRectF(logical));
    if (exact.size().toSize() == picture.size() && exact.topLeft().toPoint() == exact.topLeft()) {
        painter.drawPixmap(at, picture);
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

QCursor HandPointer() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const bool doubled = screen && screen->devicePixelRatio() >= kHighDensity;
    return QCursor(Load("hand", doubled ? 2 : 1), kHandHotSpot.x(), kHandHotSpot.y());
}

QIcon ProgramIcon() {
    QIcon icon;
    // The taskbar's size and its double. Every size is decoded and handed to the window manager
    // before the window is mapped; a 256-pixel one cost more than the whole background picture.
    for (const char* picture : {"icon_32", "icon_64"})
        icon.addPixmap(Load(picture, 1));
    return icon;
}

QIcon NoIcon() {
    return QIcon(new NoPictureEngine);
}

}  // namespace platform
