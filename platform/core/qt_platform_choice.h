#pragma once

#include <QByteArray>

namespace platform {

// The Qt platform plugins to try, in order, given the desktop's QT_QPA_PLATFORM, DISPLAY and
// WAYLAND_DISPLAY; empty leaves Qt's own choice. Where an X display is reachable (XWayland on a
// Wayland desktop) the program runs on it: there its windows can centre themselves and the small
// ones stay off the taskbar, which a Wayland client can ask for neither. With only a Wayland
// display it runs natively, and a platform the user chose always wins.
QByteArray ChooseQtPlatform(const QByteArray& chosen, const QByteArray& xDisplay,
                            const QByteArray& waylandDisplay);

// Applies the choice to this process; call it before the QApplication is constructed.
void UseChosenQtPlatform();

}  // namespace platform
