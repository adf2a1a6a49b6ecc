#include "tools/storage_wait.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Shared by the tool and the step's thread, which may outlive the wait.
struct Answer {
    std::mutex lock;
    std::condition_variable given;
    std::optional<QByteArray> bytes;
};

}  // namespace

// A thread stuck in a read cannot be ended; the tool leaves it behind and ends, and Ctrl+C ends
// the tool through the console's own handler.
std::optional<QByteArray> RunOnStorage(const std::function<QByteArray()>& step,
                                       std::chrono::seconds deadline) {
    const auto answer = std::make_shared<Answer>();
    std::thread([answer, step] {
        QByteArray bytes = step();
        const std::lock_guard hold(answer->lock);
        answer->bytes = std::move(bytes);
        answer->given.notify_all();
    }).detach();
    std::unique_lock hold(answer->lock);
    if (!answer->given.wait_for(hold, deadline, [&] { return answer->bytes.has_value(); }))
        return std::nullopt;
    return answer->bytes;
}
