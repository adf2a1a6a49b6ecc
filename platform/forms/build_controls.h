#pragma once

#include <span>

#include "platform/look/design.h"

class QWidget;

namespace platform {

// What the keyboard needs of a built window.
struct BuiltControls {
    QWidget* cancel = nullptr;  // the control Escape clicks
};

// Creates the controls of a window. The table lists them from the top of the drawing order
// down, as the designer shows them; the tab order follows the rows' tab indices, and the first
// stop has the focus when the window opens.
BuiltControls BuildControls(QWidget* form, std::span<const ControlDesign> controls);

}  // namespace platform
