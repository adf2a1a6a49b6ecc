#include "platform/forms/keyboard_cues.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace platform {

namespace {

void ShowCues(QWidget& window) {
    if (window.testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    window.setAttribute(Qt::WA_KeyboardFocusChange);
    if (QWidget* focus = window.focusWidget())
        focus->update();
}

}  // namespace

KeyboardCues::KeyboardCues() {
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

void KeyboardCues::Carry(QWidget& window) const {
    if (keys_)
        ShowCues(window);
}

bool KeyboardCues::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        keys_ = true;
        if (watched->isWidgetType())
            ShowCues(*static_cast<QWidget*>(watched)->window());
    } else if (event->type() == QEvent::MouseButtonPress) {
        keys_ = false;
    }
    return false;
}

}  // namespace platform
