#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace platform {

// Runs `work` on a thread of its own while the user-interface thread waits in an event loop
// that repaints and runs timers but leaves the teacher's clicks and keys queued until the wait
// ends. Passes on what the work throws. With a deadline it waits at most that long and returns
// false when the work has not ended by then: the work goes on alone to its end (a thread stuck
// in the kernel cannot be stopped) and must own everything it touches.
bool RunOffThread(std::function<void()> work,
                  std::optional<std::chrono::milliseconds> deadline = std::nullopt);

}  // namespace platform
