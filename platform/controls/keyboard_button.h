#pragma once

class QKeyEvent;
class QPainter;
class QWidget;

namespace platform {

// The keys that press a focused button: Space or Enter, without modifiers and not repeated.
bool IsPressKey(const QKeyEvent& event);

// The dotted cue around a control that has the focus, drawn once the teacher works its window
// with the keys; a mouse user never sees it.
void DrawFocusCue(QPainter& painter, const QWidget& control);

// Runs the click of a control that acts (label, image plate or picture button), as the mouse
// would: the press of a screen reader or of the Escape key.
void ClickControl(QWidget& control);

}  // namespace platform
