#pragma once

#include <QGuiApplication>
#include <QMouseEvent>
#include <QRect>
#include <QStyleHints>

namespace platform {

// Qt reports a left press made soon after a left release as a double-click, and a finger's even
// far from the first tap. Only on the control that took that release is it the second click of a
// double-click, which does not press again; anywhere else it is a press of its own.
class DoubleClickTracker {
  public:
    void Released(const QMouseEvent& event) {
        if (event.button() != Qt::LeftButton)
            return;
        released_ = true;
        releasedAt_ = event.timestamp();
    }

    bool IsSecondClick(const QMouseEvent& doubleClick) const {
        // The window system's clock is 32 bits wide on X11 and Windows and wraps.
        const auto since = static_cast<quint32>(doubleClick.timestamp() - releasedAt_);
        return released_ && since <= static_cast<quint32>(
                                         QGuiApplication::styleHints()->mouseDoubleClickInterval());
    }

  private:
    bool released_ = false;
    quint64 releasedAt_ = 0;
};

// A click is a left press and a left release inside the same control. The second press of a
// double-click is no press: the forms runtime reports it as a double-click, which no handler of
// the program takes, so a double-click acts once.
class ClickTracker {
  public:
    void Press(const QMouseEvent& event) { pressed_ = event.button() == Qt::LeftButton; }
    void DoubleClick(const QMouseEvent& event) {
        if (doubleClicks_.IsSecondClick(event))
            pressed_ = false;
        else
            Press(event);
    }

    // True when this release completes a click on a control of the given size.
    bool Release(const QMouseEvent& event, const QRect& area) {
        const bool click = pressed_ && event.button() == Qt::LeftButton &&
                           area.contains(event.position().toPoint());
        pressed_ = false;
        doubleClicks_.Released(event);
        return click;
    }

  private:
    bool pressed_ = false;
    DoubleClickTracker doubleClicks_;
};

}  // namespace platform
