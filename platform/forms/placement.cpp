#include "platform/forms/placement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "platform/forms/screen_areas.h"

namespace platform {

namespace {

// Onto the screen before the position, so that the native window is made for that screen's
// scale and the position is read in its coordinates.
void PutOn(QWidget& window, QScreen* screen, QPoint topLeft) {
    if (screen && window.screen() != screen)
        window.setScreen(screen);
    window.move(topLeft);
}

// `topLeft` moved so that a window of `size` there stays inside `area`; a window larger than the
// area keeps its top-left corner on it, with the title strip and the buttons.
QPoint KeptInside(const QRect& area, QPoint topLeft, const QSize& size) {
    return {std::max(std::min(topLeft.x(), area.right() + 1 - size.width()), area.left()),
            std::max(std::min(topLeft.y(), area.bottom() + 1 - size.height()), area.top())};
}

QPoint CentreOf(const QSize& size) {
    return QRect(QPoint(), size).center();
}

void CentreOnArea(QWidget& window, const ScreenArea& area) {
    if (area.screen)
        PutOn(window, area.screen, CentredOn(area.available, window.size()));
}

}  // namespace

QPoint CentredOn(const QRect& area, const QSize& size) {
    return KeptInside(area, area.center() - CentreOf(size), size);
}

QScreen* ScreenFor(const QWidget* owner) {
    return AreaOf(owner).screen;
}

void CentreOnScreenOf(QWidget& window, const QWidget* owner) {
    CentreOnArea(window, AreaOf(owner));
}

void CentreOver(QWidget& box, const QWidget* owner) {
    const ScreenArea area = AreaOf(owner);
    if (!area.screen)
        return;
    if (!owner || !owner->isVisible() || owner->isMinimized()) {
        CentreOnArea(box, area);
        return;
    }
    PutOn(box, area.screen,
          KeptInside(area.available, FrameNow(*owner).center() - CentreOf(box.size()), box.size()));
}

bool OnScreenOf(const QWidget& window, const QWidget& owner) {
    return AreaOf(&window).screen == AreaOf(&owner).screen;
}

void KeepOnScreens(QWidget& window) {
    const QList<ScreenArea> areas = ScreenAreas();
    const QRect frame = FrameNow(window);
    if (std::any_of(areas.cbegin(), areas.cend(),
                    [&](const ScreenArea& area) { return area.geometry.contains(frame); }))
        return;
    if (const ScreenArea* nearest = NearestArea(areas, frame))
        CentreOnArea(window, *nearest);
}

}  // namespace platform
