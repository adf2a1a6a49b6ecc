#pragma once

#include <QMouseEvent>
#include <QRect>

namespace platform {

// A click is a left press and a left release inside the same control. The second press of a
// double-click is no press: the forms runtime reports it as a double-click, which no handler of
// the program takes, so a double-click acts once.
class ClickTracker {
  public:
    void Press(const QMouseEvent& event) { pressed_ = event.button() == Qt::LeftButton; }
    void DoubleClick() { pressed_ = false; }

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
