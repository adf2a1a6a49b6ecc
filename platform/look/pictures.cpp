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

#include "platform/look/packed_picture.h"
#include "platform/look/resource_bytes.h"

namespace platform {

namespace {

constexpr qreal kHighDensity = 1.5;    // the hand pointer's double from here on
constexpr QPoint kHandHotSpot{10, 1};  // the tip of the raised forefinger

QString PackedName(const char* name, bool doubled) {
    return QLatin1String(":/art/") + QLatin1String(name) +
           QLatin1String(doubled ? "@2x.pixels" : ".pixels");
}

QPixmap Load(const char* name, bool doubled) {
    const QString path = PackedName(name, doubled);
    QPixmap pixmap;
    if (!QPixmapCache::find(path, &pixmap)) {
        pixmap = QPixmap::fromImage(UnpackPicture(ResourceBytes(path)));
        if (doubled)
            pixmap.setDevicePixelRatio(2);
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
    // Between 1 and 2 the double rendering, scaled down, keeps more of the drawing than the single
    // one scaled up.
    return Load(name, devicePixelRatio > 1.0);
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

QCursor HandPointer(const QScreen* screen) {
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const bool doubled = screen && screen->devicePixelRatio() >= kHighDensity;
    // The window system takes the hot spot in the picture's own pixels.
    const QPoint hotSpot = doubled ? kHandHotSpot * 2 : kHandHotSpot;
    return QCursor(Load("hand", doubled), hotSpot.x(), hotSpot.y());
}

QIcon ProgramIcon() {
    QIcon icon;
    // The taskbar's size and its double. Every size is decoded and handed to the window manager
    // before the window is mapped; a 256-pixel one cost more than the whole background picture.
    for (const char* picture : {"icon_32", "icon_64"})
        icon.addPixmap(Load(picture, false));
    return icon;
}

QIcon NoIcon() {
    return QIcon(new NoPictureEngine);
}

}  // namespace platform
