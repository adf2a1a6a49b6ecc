#pragma once

class QWidget;

namespace platform {

// Names a control for screen readers. A label or image plate given a name is clickable, so it
// is announced as a button, and its press action runs its Click as a mouse click does; a group
// given a name is announced as one; a label without one keeps Qt's own description (static text).
void SetAccessibleName(QWidget* control, const char* name);

}  // namespace platform
