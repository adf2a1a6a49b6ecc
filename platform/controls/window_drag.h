#pragma once

#include <QPoint>
#include <Qt>

class QPointingDevice;
class QWidget;

namespace platform {

// Moves the window of the pressed control with the mouse (or the finger) until the button is
// released, as the system's move by the caption does. Any mouse button: the left one through the
// window manager, the others, a finger (or all, when the window manager cannot move windows) by
// hand, the window keeping its place under the point of the press.
void MoveWindowWithMouse(QWidget& pressedControl, Qt::MouseButton button, QPoint pressedAt,
                         const QPointingDevice* device);

}  // namespace platform
