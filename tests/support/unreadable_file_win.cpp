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

// The system's own words follow in brackets: the file is in use by another process.
QString UnreadableFile::Cause() {
    return QStringLiteral("无法打开文件");
}
