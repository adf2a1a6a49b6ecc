#include "platform/forms/off_thread.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/os/shared_descriptors.h"

namespace platform {

// One work on a thread of its own, shared by that thread and whoever waits for it: either may be
// the last to let go of it.
struct HangingWork::Run {
    std::mutex mutex;
    bool ended = false;
    std::exception_ptr failure;
};

namespace {

using Run = HangingWork::Run;

// How often a wait looks whether its work has ended. The work cannot tell the waiting thread
// itself: a thread that shares none of the process's descriptors cannot wake its event loop.
constexpr int kLookEveryMs = 10;

std::shared_ptr<Run> Start(std::function<void()> work, bool mayHang) {
    auto run = std::make_shared<Run>();
    std::thread([run, work = std::move(work), mayHang] {
        if (mayHang)
            StopSharingDescriptors();
        std::exception_ptr failure;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard lock(run->mutex);
        run->failure = failure;
        run->ended = true;
    }).detach();
    return run;
}

bool Ended(Run& run) {
    const std::lock_guard lock(run.mutex);
    return run.ended;
}

// Paints and timers go on; clicks and keys stay queued until the wait is over. True when the
// work ended in time.
bool Wait(Run& run, std::optional<QDeadlineTimer> until) {
    if (Ended(run))
        return true;
    QEventLoop loop;
    QTimer look;
    look.setInterval(kLookEveryMs);
    QObject::connect(&look, &QTimer::timeout, &loop, [&run, &loop] {
        if (Ended(run))
            loop.quit();
    });
    look.start();
    QTimer deadline;
    deadline.setSingleShot(true);
    // The deadline is kept to the millisecond, never cut short as a coarse timer may: the time
    // left is rounded up, and a timer that still ends early is started again for the rest.
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    do {
        if (until)
            deadline.start(int((until->remainingTimeNSecs() + 999'999) / 1'000'000));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    } while (!Ended(run) && until && !until->hasExpired());
    return Ended(run);
}

void PassOnFailure(Run& run) {
    const std::lock_guard lock(run.mutex);
    if (run.failure)
        std::rethrow_exception(run.failure);
}

}  // namespace

void RunOffThread(std::function<void()> work) {
    const std::shared_ptr<Run> run = Start(std::move(work), /*mayHang=*/false);
    Wait(*run, std::nullopt);
    PassOnFailure(*run);
}

bool HangingWork::RunAtMost(const QString& kind, std::function<void()> work,
                            std::chrono::milliseconds deadline) {
    const QDeadlineTimer until(deadline, Qt::PreciseTimer);
    if (const std::shared_ptr<Run> earlier = latest_.value(kind); earlier && !Wait(*earlier, until))
        return false;
    const std::shared_ptr<Run> run = Start(std::move(work), /*mayHang=*/true);
    latest_.insert(kind, run);
    if (!Wait(*run, until))
        return false;
    PassOnFailure(*run);
    return true;
}

}  // namespace platform
