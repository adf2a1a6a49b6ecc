#include "platform/look/pictures.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmapCache>
#include <QScreen>

#include "platform/look/packed_picture.h"
#include "platform/look/resource_bytes.h"

namespace platform {

namespace {

constexpr qreal kHighDensity = 1.5;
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

}  // namespace

QPixmap Picture(const char* name, qreal devicePixelRatio) {
    return Load(name, devicePixelRatio >= kHighDensity);
}

QCursor HandPointer() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const bool doubled = screen && screen->devicePixelRatio() >= kHighDensity;
    return QCursor(Load("hand", doubled), kHandHotSpot.x(), kHandHotSpot.y());
}

QIcon ProgramIcon() {
    QIcon icon;
    // The taskbar's size and its double. Every size is decoded and handed to the window manager
    // before the window is mapped; a 256-pixel one cost more than the whole background picture.
    for (const char* picture : {"icon_32", "icon_64"})
        icon.addPixmap(Load(picture, false));
    return icon;
}

}  // namespace platform
