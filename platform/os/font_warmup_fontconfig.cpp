#include <fontconfig/fontconfig.h>

#include "platform/os/font_warmup.h"

namespace platform {

FontWarmUp::FontWarmUp() : thread_([] { FcInit(); }) {}

}  // namespace platform
