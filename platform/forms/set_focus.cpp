#include "platform/forms/set_focus.h"

#include <QApplication>
#include <QWidget>

namespace platform {

void SetFocus(QWidget& control) {
    QWidget* window = control.window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    control.setFocus(Qt::OtherFocusReason);
}

}  // namespace platform
