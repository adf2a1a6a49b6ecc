#include "platform/os/shared_descriptors.h"

#include <signal.h>
#include <unistd.h>

namespace platform {

void StopSharingDescriptors() {
    // A copy of the table, then everything past standard error closed in the copy alone. Where the
    // kernel cannot (before Linux 5.9) the thread goes on sharing: the read still works, and only
    // an end while it hangs keeps the mark until the storage answers.
    ::close_range(3, ~0U, CLOSE_RANGE_UNSHARE);
    // A signal sent to the process that the kernel gave this thread would wait with it, unhandled:
    // the program's other threads take them all (a fault of this thread's own still reaches it).
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

}  // namespace platform
