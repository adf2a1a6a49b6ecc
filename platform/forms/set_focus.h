#pragma once

class QWidget;

namespace platform {

// SetFocus of a control: its window becomes the active one at once, not when the window manager
// gets round to it (after a message box, for instance), so that keys sent right after reach it.
void SetFocus(QWidget& control);

}  // namespace platform
