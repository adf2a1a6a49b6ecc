#pragma once

class QWidget;

namespace platform {

// Names a control for screen readers. A label or image plate given a name is clickable, so it
// is announced as a button, and its press action runs its Click as a mouse click does; a label
// without one keeps Qt's own description (a caption reads as static text).
void SetAccessibleName(QWidget* control, const char* name);

}  // namespace platform
