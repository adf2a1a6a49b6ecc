#include <fontconfig/fontconfig.h>

#include "platform/font_warmup.h"

namespace platform {

FontWarmUp::FontWarmUp() : thread_([] { FcInit(); }) {}

FontWarmUp::~FontWarmUp() {
    thread_.join();
}

}  // namespace platform
