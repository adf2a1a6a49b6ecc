#include "platform/pictures.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmapCache>
#include <QScreen>

namespace platform {

namespace {

constexpr qreal kHighDensity = 1.5;
constexpr QPoint kHandHotSpot{10, 1};  // the tip of the raised forefinger

QString ScaledName(QString name, bool doubled) {
    if (doubled)
        name.insert(name.lastIndexOf(QLatin1Char('.')), QLatin1String("@2x"));
    return QLatin1String(":/art/") + name;
}

QPixmap Load(const char* name, bool doubled) {
    const QString path = ScaledName(QString::fromLatin1(name), doubled);
    QPixmap pixmap;
    if (!QPixmapCache::find(path, &pixmap)) {
        pixmap.load(path);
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
    return QCursor(Load("hand.png", doubled), kHandHotSpot.x(), kHandHotSpot.y());
}

QIcon ProgramIcon() {
    QIcon icon;
    // The taskbar's size and its double. Every size is decoded and handed to the window manager
    // before the window is mapped; a 256-pixel one cost more than the whole background picture.
    for (const char* size : {"32", "64"})
        icon.addFile(QStringLiteral(":/art/icon_%1.png").arg(QLatin1String(size)));
    return icon;
}

}  // namespace platform
