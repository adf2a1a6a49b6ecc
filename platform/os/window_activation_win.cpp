#include "platform/os/window_activation.h"

#include <QtGui/private/qguiapplication_p.h>
#include <QGuiApplication>

namespace platform {

// Windows would only flash the taskbar button of a window shown by a program in the background;
// Qt's Windows platform can attach to the foreground window's input to activate it for real.
void LetShownWindowsTakeTheKeyboard() {
    using QNativeInterface::Private::QWindowsApplication;
    if (auto* windows = qGuiApp->nativeInterface<QWindowsApplication>())
        windows->setWindowActivationBehavior(QWindowsApplication::AlwaysActivateWindow);
}

}  // namespace platform
