// Stands in for a program that a command line starts (the web browser): appends the command line
// it was given, as UTF-8, to the file beside it named after it with ".log" added, and ends.
#include <windows.h>

#include <string>

int main() {
    std::wstring log(MAX_PATH, L'\0');
    log.resize(GetModuleFileNameW(nullptr, log.data(), DWORD(log.size())));
    log += L".log";
    const std::wstring line = std::wstring(GetCommandLineW()) + L"\n";
    std::string bytes(line.size() * 4, '\0');
    bytes.resize(WideCharToMultiByte(CP_UTF8, 0, line.data(), int(line.size()), bytes.data(),
                                     int(bytes.size()), nullptr, nullptr));
    const HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size() ? 0 : 1;
}
