#include "platform/os/shared_descriptors.h"

#include <unistd.h>

namespace platform {

void StopSharingDescriptors() {
    // A copy of the table, then everything past standard error closed in the copy alone. Where the
    // kernel cannot (before Linux 5.9) the thread goes on sharing: the read still works, and only
    // an end while it hangs keeps the mark until the storage answers.
    ::close_range(3, ~0U, CLOSE_RANGE_UNSHARE);
}

}  // namespace platform
