#include "platform/forms/off_thread.h"

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <exception>
#include <memory>

namespace platform {

bool RunOffThread(std::function<void()> work, std::optional<std::chrono::milliseconds> deadline) {
    // Shared with the thread, which may outlive this call.
    auto failure = std::make_shared<std::exception_ptr>();
    QPointer<QThread> worker(QThread::create([work = std::move(work), failure] {
        try {
            work();
        } catch (...) {
            *failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    // A thread given up on is deleted once it ends; when the program ends first, it is left to
    // the operating system, never waited for.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    QTimer timer;
    timer.setSingleShot(true);
    // The deadline is kept to the millisecond, never cut short as a coarse timer may.
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    worker->start();
    if (deadline)
        timer.start(*deadline);
    // Paints and timers go on; clicks and keys stay queued until the wait is over.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (worker && !worker->isFinished())
        return false;
    if (worker) {
        worker->wait();
        delete worker.data();
    }
    if (*failure)
        std::rethrow_exception(*failure);
    return true;
}

}  // namespace platform
