#pragma once

#include <QElapsedTimer>

namespace platform {

class PictureButton;

// The time a button's function blocks the program (a sleep through the runtime), held for the
// lifetime of this guard. The button stays lit, painted before the block begins, so the teacher
// sees that it works also without a pointer (a finger, a pen). The clicks and taps made
// meanwhile reach the program only when it ends; those are dropped, so the function runs once,
// as it does for a double-click.
class BusyWait {
  public:
    explicit BusyWait(PictureButton& button);
    ~BusyWait();

    BusyWait(const BusyWait&) = delete;
    BusyWait& operator=(const BusyWait&) = delete;

  private:
    PictureButton& button_;
    // The input that pressed the button, on the window system's clock, and the time since.
    quint64 start_;
    QElapsedTimer clock_;
};

}  // namespace platform
