/*
 * Implements the fake runtime that tests install in place of the real one. Most calls first append
 * a line to log and then run the hook a test has set for that moment, so a test can check the
 * order of effects and act while the program would be waiting. Shell and PrevInstance throw
 * RuntimeError instead when their message fields are set.
 */
#include "fake_runtime.h"

#include "platform/core/runtime_error.h"
#include "platform/forms/send_keys.h"

void FakeRuntime::MsgBox(const QString& prompt, const QString& title) {
    // The box is added to boxes and log before whileBoxShown runs, so the hook finds it as the
    // last entry of both.
    const Box box{prompt, title};
    boxes.append(box);
    log.append(QStringLiteral("MsgBox ") + prompt);
    if (whileBoxShown)
        whileBoxShown(box);
}

void FakeRuntime::Shell(const QString& commandLine) {
    log.append(QStringLiteral("Shell ") + commandLine);
    // Shell is logged even when it fails, so commandLines only holds lines that got past the
    // failure check.
    if (!shellFailure.isEmpty())
        throw platform::RuntimeError(shellFailure);
    commandLines.append(commandLine);
}

void FakeRuntime::RunWhileInputWaits(const std::function<void()>& work) {
    log.append(QStringLiteral("RunWhileInputWaits"));
    work();
}

bool FakeRuntime::RunWhileInputWaitsAtMost(const QString& kind, std::function<void()> work,
                                           std::chrono::milliseconds deadline) {
    // A set shortenedDeadline replaces the caller's deadline whatever its size; the work still
    // runs through HangingWork.
    return hangingWork_.RunAtMost(kind, std::move(work), shortenedDeadline.value_or(deadline));
}

platform::FileReader FakeRuntime::SettingsFileReader() const {
    // The lambda captures a copy of whileReading, not this, so a reader still running on another
    // thread does not reach into the fake.
    return [whileReading = whileReading](const QString& path, qint64 prefix) {
        if (whileReading)
            whileReading();
        return platform::ReadRegularFile(path, prefix, /*whole=*/false);
    };
}

void FakeRuntime::Sleep(int milliseconds) {
    log.append(QStringLiteral("Sleep %1").arg(milliseconds));
    if (whileSleeping)
        whileSleeping();
}

void FakeRuntime::SendKeys(const QString& keys) {
    log.append(QStringLiteral("SendKeys ") + keys);
    // Posting keys stays inside the process, so the fake lets them act.
    platform::PostKeys(keys);
}

void FakeRuntime::SetMousePointer(QWidget*, platform::MousePointer pointer) {
    log.append(QStringLiteral("MousePointer %1").arg(static_cast<int>(pointer)));
}

bool FakeRuntime::PrevInstance() {
    // Not logged; a set prevInstanceUnknown wins over prevInstance.
    if (!prevInstanceUnknown.isEmpty())
        throw platform::RuntimeError(prevInstanceUnknown);
    return prevInstance;
}

void FakeRuntime::EndProgram() {
    log.append(QStringLiteral("EndProgram"));
    ++programEnds;
}
