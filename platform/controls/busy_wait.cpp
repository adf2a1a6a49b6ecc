#include "platform/controls/busy_wait.h"

#include "platform/controls/picture_button.h"

namespace platform {

BusyWait::BusyWait(PictureButton& button) : button_(button) {
    button_.SetBusy(true);
}

BusyWait::~BusyWait() {
    button_.SetBusy(false);
}

}  // namespace platform
