#pragma once

#include <QString>

#include <chrono>
#include <functional>

#include "platform/core/file_access.h"

class QWidget;

namespace platform {

// Values of a window's MousePointer that the program uses.
enum class MousePointer { Default = 0, Hourglass = 11 };

// The seam to everything outside the process: what blocks, what the teacher must answer,
// what starts other programs and what depends on the machine. The program runs on the Qt
// adapter; GUI tests install a recording fake.
class Runtime {
  public:
    virtual ~Runtime() = default;

    // Modal box with an OK button only. Without a title it bears the application title.
    virtual void MsgBox(const QString& prompt, const QString& title = {}) = 0;
    // Starts the program named at the start of the command line; returns at once.
    // Throws RuntimeError when the program cannot be started.
    virtual void Shell(const QString& commandLine) = 0;
    // Blocks the user-interface thread; no event is handled meanwhile.
    virtual void Sleep(int milliseconds) = 0;
    // Runs `work` off the user-interface thread and returns when it is done, passing on what it
    // throws. Meanwhile the windows repaint, while the teacher's input waits and is handled after.
    virtual void RunWhileInputWaits(const std::function<void()>& work) = 0;
    // The same for work that may never end, such as a read from storage that does not answer:
    // waits at most `deadline` and returns false when the work has not ended by then. The work
    // then goes on alone and must own everything it touches. One work of each `kind` runs at a
    // time: while an earlier one has not ended, a new one waits for it within its own deadline
    // and is not started when it has not ended by then.
    virtual bool RunWhileInputWaitsAtMost(const QString& kind, std::function<void()> work,
                                          std::chrono::milliseconds deadline) = 0;
    // Reads the settings file as ReadRegularFile does. The reader owns everything it uses, so it
    // can go on in work that was given up on.
    virtual FileReader SettingsFileReader() const = 0;
    // Sends keys such as "{Home}+{End}" to the control that has the focus, without waiting.
    virtual void SendKeys(const QString& keys) = 0;
    // Changes the cursor over the window at once, also over controls with a cursor of their own.
    virtual void SetMousePointer(QWidget* window, MousePointer pointer) = 0;
    // True when another copy of the program is already running. Throws RuntimeError when that
    // cannot be known safely (the single-copy mark's place is not this user's alone).
    virtual bool PrevInstance() = 0;
    // The folder of the program's executable. Throws RuntimeError when its name cannot be known.
    virtual QString AppPath() const = 0;
    // The last window was unloaded.
    virtual void EndProgram() = 0;
};

// The runtime in force. main() and test fixtures install one before any window exists.
Runtime& runtime();
void setRuntime(Runtime* runtime);

}  // namespace platform
