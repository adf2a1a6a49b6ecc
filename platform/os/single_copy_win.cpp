#include <windows.h>

#include "platform/os/single_copy.h"

namespace platform {

SingleCopyLock::~SingleCopyLock() {
    if (handle_ != -1)
        CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool SingleCopyLock::Acquire(const QString& name) {
    const QString object = QStringLiteral("Local\\") + name + QStringLiteral(".SingleCopy");
    HANDLE mutex = CreateMutexW(nullptr, FALSE, reinterpret_cast<LPCWSTR>(object.utf16()));
    if (!mutex)
        return true;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    handle_ = reinterpret_cast<qintptr>(mutex);
    return true;
}

}  // namespace platform
