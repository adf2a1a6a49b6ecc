#pragma once

#include <QMouseEvent>
#include <QObject>
#include <QRect>

namespace platform {

// Qt reports a left press made soon after another as a double-click, and a finger's even far from
// the first tap. Only on the control that took the click before is it the second click of a
// double-click, which does not press again; on any other it is a press of its own.
void NoteLeftRelease(const QObject& control);
bool IsSecondClickOn(const QObject& control);

// A click is a left press and a left release inside the same control. The second press of a
// double-click is no press: the forms runtime reports it as a double-click, which no handler of
// the program takes, so a double-click acts once.
class ClickTracker {
  public:
    explicit ClickTracker(const QObject& control) : control_(control) {}

    void Press(const QMouseEvent& event) { pressed_ = event.button() == Qt::LeftButton; }
    void DoubleClick(const QMouseEvent& event) {
        pressed_ = event.button() == Qt::LeftButton && !IsSecondClickOn(control_);
    }

    // True when this release completes a click on a control of the given size.
    bool Release(const QMouseEvent& event, const QRect& area) {
        const bool click = pressed_ && event.button() == Qt::LeftButton &&
                           area.contains(event.position().toPoint());
        pressed_ = false;
        if (event.button() == Qt::LeftButton)
            NoteLeftRelease(control_);
        return click;
    }

  private:
    const QObject& control_;
    bool pressed_ = false;
};

}  // namespace platform
