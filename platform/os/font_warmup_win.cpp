#include "platform/os/font_warmup.h"

namespace platform {

// Windows keeps its fonts ready for every program: there is nothing to read ahead.
FontWarmUp::FontWarmUp() = default;

}  // namespace platform
