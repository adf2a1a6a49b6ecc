#include <windows.h>

#include <vector>

#include "platform/core/runtime_error.h"
#include "platform/os/shell.h"

namespace platform {

// The line runs as written, like the system's own command line: an unquoted path with spaces
// is resolved by CreateProcess.
void StartCommandLine(const QString& commandLine) {
    std::vector<wchar_t> line(commandLine.size() + 1, L'\0');
    commandLine.toWCharArray(line.data());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        throw RuntimeError(
            QStringLiteral("无法启动程序：%1（错误 %2）").arg(commandLine).arg(GetLastError()));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

}  // namespace platform
