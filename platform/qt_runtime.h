#pragma once

#include <QLockFile>
#include <memory>

#include "platform/runtime.h"

namespace platform {

// The program's runtime: Qt and the operating system.
class QtRuntime final : public Runtime {
  public:
    QtRuntime();
    ~QtRuntime() override;

    void MsgBox(const QString& prompt, const QString& title) override;
    void Shell(const QString& commandLine) override;
    void Sleep(int milliseconds) override;
    void SendKeys(const QString& keys) override;
    void SetMousePointer(QWidget* window, MousePointer pointer) override;
    bool PrevInstance() override;
    QString AppPath() const override;
    void EndProgram() override;

  private:
    // Held for the whole run: a crashed holder leaves a stale lock that the next start takes.
    std::unique_ptr<QLockFile> singleCopy_;
    bool prevInstance_ = false;
    bool hourglass_ = false;
};

}  // namespace platform
