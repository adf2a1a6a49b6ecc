#include "unreadable_file.h"

#include <windows.h>

struct UnreadableFile::Hold {
    HANDLE handle = INVALID_HANDLE_VALUE;
};

UnreadableFile::UnreadableFile(const QString& path) : hold_(std::make_unique<Hold>()) {
    hold_->handle = CreateFileW(reinterpret_cast<LPCWSTR>(path.utf16()), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

UnreadableFile::~UnreadableFile() {
    if (hold_->handle != INVALID_HANDLE_VALUE)
        CloseHandle(hold_->handle);
}

bool UnreadableFile::StopsThisProcess() const {
    return hold_->handle != INVALID_HANDLE_VALUE;
}

// In use by another program, said in Chinese: not the system's words, nor their full stop.
QString UnreadableFile::Cause() {
    return QStringLiteral("无法打开文件（文件正被其他程序使用）。");
}
