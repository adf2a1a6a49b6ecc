#pragma once

#include <QCursor>
#include <QPixmap>

namespace platform {

// A picture of the artwork under :/art. On screens of device pixel ratio 1.5 and above the
// @2x rendering is used, so the skin stays sharp and in register.
QPixmap Picture(const char* name, qreal devicePixelRatio);

// The pointing hand that every clickable control of the system shows.
QCursor HandPointer();

// The program's icon at the sizes a desktop asks for.
QIcon ProgramIcon();

}  // namespace platform
