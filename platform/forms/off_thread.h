#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace platform {

// Runs `work` on a thread of its own while the user-interface thread waits in an event loop
// that repaints and runs timers but leaves the teacher's clicks and keys queued until the wait
// ends. Passes on what the work throws.
void RunOffThread(std::function<void()> work);

// Work that may never end, such as a read from storage that does not answer, run as RunOffThread
// does but waited for at most a deadline. The work then goes on alone to its end (a thread stuck
// in the kernel cannot be stopped) and must own everything it touches; its thread shares none of
// the process's open files, so that the program can still end and let go of them.
//
// One work of each kind at a time: however often the teacher asks while the storage hangs, one
// thread at most hangs in it. A new work waits for the earlier one of its kind, within its own
// deadline, and starts only once that one has ended.
class HangingWork {
  public:
    // False when the work (or the earlier one of its kind, so that this one never started) has
    // not ended by the deadline.
    bool RunAtMost(const QString& kind, std::function<void()> work,
                   std::chrono::milliseconds deadline);

    struct Run;

  private:
    // The latest work of each kind, which may still run.
    QHash<QString, std::shared_ptr<Run>> latest_;
};

}  // namespace platform
