#pragma once

#include <QString>

#include <optional>

#include "platform/forms/off_thread.h"
#include "platform/forms/runtime.h"
#include "platform/os/single_copy.h"

class QWidget;

namespace platform {

// Who the program is, as the runtime shows and marks it: the title that boxes without a title
// of their own bear, and the name of the mark that keeps a second copy out.
struct ProgramIdentity {
    QString title;
    QString singleCopyName;
};

// The program's runtime: Qt and the operating system.
class QtRuntime final : public Runtime {
  public:
    explicit QtRuntime(ProgramIdentity identity);
    ~QtRuntime() override;

    void MsgBox(const QString& prompt, const QString& title) override;
    void Shell(const QString& commandLine) override;
    void Sleep(int milliseconds) override;
    void RunWhileInputWaits(const std::function<void()>& work) override;
    bool RunWhileInputWaitsAtMost(const QString& kind, std::function<void()> work,
                                  std::chrono::milliseconds deadline) override;
    FileReader SettingsFileReader() const override;
    void SendKeys(const QString& keys) override;
    void SetMousePointer(QWidget* window, MousePointer pointer) override;
    bool PrevInstance() override;
    QString AppPath() const override;
    void EndProgram() override;

  private:
    const ProgramIdentity identity_;
    HangingWork hangingWork_;
    SingleCopyLock singleCopy_;
    std::optional<bool> prevInstance_;
    bool hourglass_ = false;
};

}  // namespace platform
