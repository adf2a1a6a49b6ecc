#include <windows.h>
#include <QWidget>

#include "platform/os/taskbar.h"

namespace platform {

void HideFromTaskbar(QWidget& window) {
    const auto handle = reinterpret_cast<HWND>(window.winId());
    const LONG_PTR style = GetWindowLongPtrW(handle, GWL_EXSTYLE);
    SetWindowLongPtrW(handle, GWL_EXSTYLE, (style | WS_EX_TOOLWINDOW) & ~WS_EX_APPWINDOW);
}

}  // namespace platform
