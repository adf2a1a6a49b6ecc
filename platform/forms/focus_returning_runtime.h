#pragma once

#include <QString>
#include <utility>

#include "platform/forms/runtime.h"

class QWidget;

namespace platform {

// Gives the keyboard back after every message box to the window that had it, at the control
// that had it. Left alone, the window manager hands the focus back to whichever window it
// likes, or to none when the box came up before a window just shown was first activated.
// Everything else goes to the runtime it wraps.
class FocusReturningRuntime final : public Runtime {
  public:
    explicit FocusReturningRuntime(Runtime& inner) : inner_(inner) {}

    void MsgBox(const QString& prompt, const QString& title) override;
    void Shell(const QString& commandLine) override { inner_.Shell(commandLine); }
    void Sleep(int milliseconds) override { inner_.Sleep(milliseconds); }
    void RunWhileInputWaits(const std::function<void()>& work) override {
        inner_.RunWhileInputWaits(work);
    }
    bool RunWhileInputWaitsAtMost(const QString& kind, std::function<void()> work,
                                  std::chrono::milliseconds deadline) override {
        return inner_.RunWhileInputWaitsAtMost(kind, std::move(work), deadline);
    }
    FileReader SettingsFileReader() const override { return inner_.SettingsFileReader(); }
    void SendKeys(const QString& keys) override { inner_.SendKeys(keys); }
    void SetMousePointer(QWidget* window, MousePointer pointer) override {
        inner_.SetMousePointer(window, pointer);
    }
    bool PrevInstance() override { return inner_.PrevInstance(); }
    QString AppPath() const override { return inner_.AppPath(); }
    void EndProgram() override { inner_.EndProgram(); }

  private:
    Runtime& inner_;
};

}  // namespace platform
