#pragma once

class QWidget;

namespace platform {

// Moves the window of the pressed control with the mouse until the button is released, as the
// system's move by the caption does. Any mouse button: the left one through the window
// manager, the others (or all, when the window manager cannot move windows) by hand.
void MoveWindowWithMouse(QWidget& pressedControl);

}  // namespace platform
