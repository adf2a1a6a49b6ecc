#pragma once

namespace platform {

// The font resolution the desktop sets for every program on the display, which scales the windows
// as QT_FONT_DPI does where that is not set: the X resource Xft.dpi. 0 where there is none (no
// X display, or Windows, whose own scale Qt takes from the system).
int DisplayFontDpi();

}  // namespace platform
