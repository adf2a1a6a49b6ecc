#include "platform/forms/screen_areas.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>

#include "platform/os/screen_geometry.h"

namespace platform {

namespace {

QRect Logical(const QRect& device, qreal scale) {
    return {device.topLeft(), (QSizeF(device.size()) / scale).toSize()};
}

// The desktop's panels as Qt last saw them, taken along to the screen's new place.
QRect Available(const QScreen& screen, const QRect& geometry) {
    const QRect known = screen.geometry();
    const QRect available = screen.availableGeometry();
    if (available.isEmpty() || !known.contains(available))
        return geometry;
    return geometry.marginsRemoved(
        QMargins(available.left() - known.left(), available.top() - known.top(),
                 known.right() - available.right(), known.bottom() - available.bottom()));
}

QList<ScreenArea> AsQtHasThem() {
    QList<ScreenArea> areas;
    for (QScreen* screen : QGuiApplication::screens())
        areas.append({screen, screen->geometry(), screen->availableGeometry()});
    return areas;
}

qint64 Overlap(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

qint64 Gap(const QRect& a, const QRect& b) {
    const qint64 dx = std::max({0, a.left() - b.right(), b.left() - a.right()});
    const qint64 dy = std::max({0, a.top() - b.bottom(), b.top() - a.bottom()});
    return dx * dx + dy * dy;
}

}  // namespace

// A screen of Qt's that the window system no longer lists is left out: Qt 6.4 may keep one after
// the screens change.
QList<ScreenArea> ScreenAreas() {
    const auto device = DeviceScreens();
    QList<ScreenArea> areas;
    if (device) {
        for (QScreen* screen : QGuiApplication::screens()) {
            const auto it =
                std::find_if(device->cbegin(), device->cend(),
                             [&](const DeviceScreen& s) { return s.name == screen->name(); });
            if (it == device->cend())
                continue;
            const QRect geometry = Logical(it->geometry, screen->devicePixelRatio());
            areas.append({screen, geometry, Available(*screen, geometry)});
        }
    }
    if (areas.isEmpty())
        areas = AsQtHasThem();
    QScreen* primary = QGuiApplication::primaryScreen();
    std::stable_partition(areas.begin(), areas.end(),
                          [&](const ScreenArea& area) { return area.screen == primary; });
    return areas;
}

QRect FrameNow(const QWidget& window) {
    QRect frame = window.frameGeometry();
    const auto device = DeviceTopLeft(window);
    if (!device)
        return frame;
    // The client's corner read in device pixels, brought to logical ones on the screen it is on.
    QPoint topLeft = *device;
    for (const ScreenArea& area : ScreenAreas()) {
        const qreal scale = area.screen->devicePixelRatio();
        const QRect onDevice(area.geometry.topLeft(), area.geometry.size() * scale);
        if (onDevice.contains(*device)) {
            topLeft = area.geometry.topLeft() +
                      ((QPointF(*device - area.geometry.topLeft())) / scale).toPoint();
            break;
        }
    }
    frame.translate(topLeft - window.geometry().topLeft());
    return frame;
}

const ScreenArea* NearestArea(const QList<ScreenArea>& areas, const QRect& frame) {
    const ScreenArea* best = nullptr;
    qint64 bestOverlap = 0;
    qint64 bestGap = std::numeric_limits<qint64>::max();
    for (const ScreenArea& area : areas) {
        const qint64 overlap = Overlap(area.geometry, frame);
        const qint64 gap = Gap(area.geometry, frame);
        if (overlap > bestOverlap || (bestOverlap == 0 && overlap == 0 && gap < bestGap)) {
            best = &area;
            bestOverlap = overlap;
            bestGap = gap;
        }
    }
    return best;
}

ScreenArea AreaOf(const QWidget* window) {
    const QList<ScreenArea> areas = ScreenAreas();
    if (areas.isEmpty())
        return {};
    if (window && window->isVisible()) {
        if (const ScreenArea* area = NearestArea(areas, FrameNow(*window)))
            return *area;
    }
    return areas.first();
}

}  // namespace platform
