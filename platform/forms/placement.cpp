#include "platform/forms/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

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

}  // namespace

QPoint CentredOn(const QRect& area, const QSize& size) {
    return KeptInside(area, area.center() - CentreOf(size), size);
}

QScreen* ScreenFor(const QWidget* owner) {
    if (owner) {
        if (QScreen* screen = owner->screen())
            return screen;
    }
    return QGuiApplication::primaryScreen();
}

void CentreOnScreenOf(QWidget& window, const QWidget* owner) {
    QScreen* screen = ScreenFor(owner);
    if (!screen)
        return;
    PutOn(window, screen, CentredOn(screen->availableGeometry(), window.size()));
}

void CentreOver(QWidget& box, const QWidget* owner) {
    QScreen* screen = ScreenFor(owner);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    if (!owner || !owner->isVisible() || owner->isMinimized()) {
        PutOn(box, screen, CentredOn(area, box.size()));
        return;
    }
    PutOn(box, screen,
          KeptInside(area, owner->frameGeometry().center() - CentreOf(box.size()), box.size()));
}

}  // namespace platform
