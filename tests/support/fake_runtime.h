#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

#include "platform/forms/off_thread.h"
#include "platform/forms/runtime.h"

class QWidget;

// Records every outside effect the program asks for, in order, and answers at once: message
// boxes are answered with OK, sleeps return without waiting, nothing is started.
class FakeRuntime final : public platform::Runtime {
  public:
    struct Box {
        QString prompt;
        QString title;
    };

    void MsgBox(const QString& prompt, const QString& title) override;
    void Shell(const QString& commandLine) override;
    void Sleep(int milliseconds) override;
    // Runs the work at once, on the calling thread.
    void RunWhileInputWaits(const std::function<void()>& work) override;
    // Waits off the thread as the program does, at most `shortenedDeadline` when that is set.
    bool RunWhileInputWaitsAtMost(const QString& kind, std::function<void()> work,
                                  std::chrono::milliseconds deadline) override;
    // Reads the real file, after `whileReading` (on the reading thread) when that is set.
    platform::FileReader SettingsFileReader() const override;
    void SendKeys(const QString& keys) override;
    void SetMousePointer(QWidget* window, platform::MousePointer pointer) override;
    // Fails with `prevInstanceUnknown` when that is set.
    bool PrevInstance() override;
    QString AppPath() const override { return appPath; }
    void EndProgram() override;

    // Every call, e.g. "MousePointer 11", "Sleep 2000", "MsgBox 登录", "Shell <line>".
    QStringList log;
    QList<Box> boxes;
    QStringList commandLines;
    int programEnds = 0;

    bool prevInstance = false;
    QString prevInstanceUnknown;
    QString appPath;
    // When set, Shell fails with this message.
    QString shellFailure;
    // Runs while a box is up, before it is answered.
    std::function<void(const Box&)> whileBoxShown;
    // Runs in place of a sleep: what the teacher sees and does while the program blocks.
    std::function<void()> whileSleeping;
    std::optional<std::chrono::milliseconds> shortenedDeadline;
    // Stands for storage that is slow to answer; it must own everything it uses.
    std::function<void()> whileReading;

  private:
    platform::HangingWork hangingWork_;
};
