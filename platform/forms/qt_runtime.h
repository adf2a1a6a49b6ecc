#pragma once

#include <optional>

#include "platform/forms/runtime.h"
#include "platform/os/single_copy.h"

namespace platform {

// The program's runtime: Qt and the operating system.
class QtRuntime final : public Runtime {
  public:
    QtRuntime();
    ~QtRuntime() override;

    void MsgBox(const QString& prompt, const QString& title) override;
    void Shell(const QString& commandLine) override;
    void Sleep(int milliseconds) override;
    void RunWhileInputWaits(const std::function<void()>& work) override;
    bool RunWhileInputWaitsAtMost(std::function<void()> work,
                                  std::chrono::milliseconds deadline) override;
    FileReader SettingsFileReader() const override;
    void SendKeys(const QString& keys) override;
    void SetMousePointer(QWidget* window, MousePointer pointer) override;
    bool PrevInstance() override;
    QString AppPath() const override;
    void EndProgram() override;

  private:
    SingleCopyLock singleCopy_;
    std::optional<bool> prevInstance_;
    bool hourglass_ = false;
};

}  // namespace platform
