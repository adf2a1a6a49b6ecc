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

}  // namespace

QPoint CentredOn(const QRect& area, const QSize& size) {
    const QPoint centred = area.center() - QRect(QPoint(), size).center();
    return {std::max(centred.x(), area.left()), std::max(centred.y(), area.top())};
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
    // Within the screen, but the top-left corner first, as for the windows.
    const QPoint centred = owner->frameGeometry().center() - QRect(QPoint(), box.size()).center();
    const QPoint inside(std::min(centred.x(), area.right() + 1 - box.width()),
                        std::min(centred.y(), area.bottom() + 1 - box.height()));
    PutOn(box, screen, {std::max(inside.x(), area.left()), std::max(inside.y(), area.top())});
}

}  // namespace platform
