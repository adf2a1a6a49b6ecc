#include "platform/os/shared_descriptors.h"

namespace platform {

void StopSharingDescriptors() {}

}  // namespace platform
