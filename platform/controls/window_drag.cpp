#include "platform/controls/window_drag.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

// Follows the mouse while the control keeps the implicit grab of the press.
class HandDrag : public QObject {
  public:
    HandDrag(QWidget& control, Qt::MouseButton button)
        : QObject(&control),
          button_(button),
          offset_(QCursor::pos() - control.window()->frameGeometry().topLeft()) {
        control.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* control = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::MouseMove) {
            const auto* move = static_cast<QMouseEvent*>(event);
            control->window()->move(move->globalPosition().toPoint() - offset_);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == button_) {
            deleteLater();
            return true;
        }
        return false;
    }

  private:
    Qt::MouseButton button_;
    QPoint offset_;
};

Qt::MouseButton PressedButton() {
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        if (buttons & button)
            return button;
    }
    return Qt::NoButton;
}

}  // namespace

void MoveWindowWithMouse(QWidget& pressedControl) {
    const Qt::MouseButton button = PressedButton();
    if (button == Qt::NoButton)
        return;
    QWindow* window = pressedControl.window()->windowHandle();
    // The window manager's move ends only on a left release.
    if (button == Qt::LeftButton && window && window->startSystemMove())
        return;
    new HandDrag(pressedControl, button);
}

}  // namespace platform
