#pragma once

#include <QString>

namespace platform {

// Starts the program named at the start of a command line written for Windows, the rest being
// its arguments. Throws RuntimeError when it cannot be started.
void StartCommandLine(const QString& commandLine);

}  // namespace platform
