#include "platform/os/display_dpi.h"

namespace platform {

int DisplayFontDpi() {
    return 0;
}

}  // namespace platform
