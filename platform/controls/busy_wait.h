#pragma once

namespace platform {

class PictureButton;

// The time a button's function blocks the program (a sleep through the runtime), held for the
// lifetime of this guard. The button stays lit, painted before the block begins, so the teacher
// sees that it works also without a pointer (a finger, a pen). Clicks, taps and keys made
// meanwhile wait in the window system and reach the program when the block ends, in the order
// made, each taken as it comes; the second click of a double-click is still a double-click, so a
// double-click acts once.
class BusyWait {
  public:
    explicit BusyWait(PictureButton& button);
    ~BusyWait();

    BusyWait(const BusyWait&) = delete;
    BusyWait& operator=(const BusyWait&) = delete;

  private:
    PictureButton& button_;
};

}  // namespace platform
