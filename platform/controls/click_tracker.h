#pragma once

#include <QMouseEvent>

namespace platform {

// A click is a left press and a left release inside the same control.
class ClickTracker {
  public:
    void Press(const QMouseEvent& event) { pressed_ = event.button() == Qt::LeftButton; }

    // True when this release completes a click on a control of the given size.
    bool Release(const QMouseEvent& event, const QRect& area) {
        const bool click = pressed_ && event.button() == Qt::LeftButton &&
                           area.contains(event.position().toPoint());
        pressed_ = false;
        return click;
    }

  private:
    bool pressed_ = false;
};

}  // namespace platform
