#include "platform/os/window_activation.h"

namespace platform {

// The window manager or compositor gives a newly shown window the focus: nothing to ask for.
void LetShownWindowsTakeTheKeyboard() {}

}  // namespace platform
