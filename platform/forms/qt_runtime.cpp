#include "platform/forms/qt_runtime.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <utility>

#include "platform/core/program_folder.h"
#include "platform/forms/dispatch.h"
#include "platform/forms/message_box.h"
#include "platform/forms/send_keys.h"
#include "platform/os/shell.h"

namespace platform {

QtRuntime::QtRuntime(ProgramIdentity identity) : identity_(std::move(identity)) {}
QtRuntime::~QtRuntime() = default;

void QtRuntime::MsgBox(const QString& prompt, const QString& title) {
    MessageBox box(prompt, title.isEmpty() ? identity_.title : title, HandlerWindow());
    box.exec();
}

void QtRuntime::Shell(const QString& commandLine) {
    StartCommandLine(commandLine);
}

void QtRuntime::Sleep(int milliseconds) {
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void QtRuntime::RunWhileInputWaits(const std::function<void()>& work) {
    RunOffThread(work);
}

bool QtRuntime::RunWhileInputWaitsAtMost(const QString& kind, std::function<void()> work,
                                         std::chrono::milliseconds deadline) {
    return hangingWork_.RunAtMost(kind, std::move(work), deadline);
}

FileReader QtRuntime::SettingsFileReader() const {
    return [](const QString& path, qint64 prefix) {
        return ReadRegularFile(path, prefix, /*whole=*/false);
    };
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
    return ProgramFolder();
}

void QtRuntime::EndProgram() {
    // Queued, so that an end decided before the event loop runs is not lost.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

}  // namespace platform
