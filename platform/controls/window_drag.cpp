#include "platform/controls/window_drag.h"

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QPointingDevice>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

// Follows the mouse while the control keeps the implicit grab of the press.
class HandDrag : public QObject {
  public:
    // The offset comes from the press: a finger leaves the pointer where it was.
    HandDrag(QWidget& control, Qt::MouseButton button, QPoint pressedAt)
        : QObject(&control),
          button_(button),
          offset_(pressedAt - control.window()->frameGeometry().topLeft()) {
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

}  // namespace

void MoveWindowWithMouse(QWidget& pressedControl, Qt::MouseButton button, QPoint pressedAt,
                         const QPointingDevice* device) {
    if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton)
        return;
    QWindow* window = pressedControl.window()->windowHandle();
    // The window manager's move ends only on a left release. A finger's it would begin where the
    // finger has moved to by then (Qt 6.4 on X11 hands it over at the first move), losing the
    // way there.
    const bool finger = device && device->type() == QInputDevice::DeviceType::TouchScreen;
    if (button == Qt::LeftButton && !finger && window && window->startSystemMove())
        return;
    new HandDrag(pressedControl, button, pressedAt);
}

}  // namespace platform
