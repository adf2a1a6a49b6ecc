#include "platform/forms/qt_runtime.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>

#include <exception>
#include <memory>
#include <utility>

#include "platform/forms/message_box.h"
#include "platform/forms/send_keys.h"
#include "platform/os/shell.h"

namespace platform {

QtRuntime::QtRuntime(ProgramIdentity identity) : identity_(std::move(identity)) {}
QtRuntime::~QtRuntime() = default;

void QtRuntime::MsgBox(const QString& prompt, const QString& title) {
    MessageBox box(prompt, title.isEmpty() ? identity_.title : title);
    box.exec();
}

void QtRuntime::Shell(const QString& commandLine) {
    StartCommandLine(commandLine);
}

void QtRuntime::Sleep(int milliseconds) {
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void QtRuntime::RunWhileInputWaits(const std::function<void()>& work) {
    std::exception_ptr failure;
    QEventLoop loop;
    std::unique_ptr<QThread> worker(QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // Paints and timers go on; clicks and keys stay queued until the work is done.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    if (failure)
        std::rethrow_exception(failure);
}

void QtRuntime::SendKeys(const QString& keys) {
    PostKeys(keys);
}

void QtRuntime::SetMousePointer(QWidget*, MousePointer pointer) {
    // The override cursor shows over every control at once, also while the thread then blocks.
    if (pointer == MousePointer::Hourglass && !hourglass_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        hourglass_ = true;
    } else if (pointer == MousePointer::Default && hourglass_) {
        QApplication::restoreOverrideCursor();
        hourglass_ = false;
    }
}

bool QtRuntime::PrevInstance() {
    if (!prevInstance_)
        prevInstance_ = !singleCopy_.Acquire(identity_.singleCopyName);
    return *prevInstance_;
}

QString QtRuntime::AppPath() const {
    return QCoreApplication::applicationDirPath();
}

void QtRuntime::EndProgram() {
    // Queued, so that an end decided before the event loop runs is not lost.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

}  // namespace platform
