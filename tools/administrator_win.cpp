#include "tools/administrator.h"

#include "platform/core/pastable_command.h"

#include <QCoreApplication>
#include <QDir>

#include <aclapi.h>
#include <windows.h>

#include <memory>

namespace {

// The access token of this process, closed when it goes.
struct Token {
    HANDLE handle = nullptr;
    Token() { OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &handle); }
    ~Token() {
        if (handle != nullptr)
            CloseHandle(handle);
    }
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;
};

bool IsOwnAccount(PSID owner) {
    const Token token;
    DWORD size = 0;
    GetTokenInformation(token.handle, TokenUser, nullptr, 0, &size);
    if (size == 0)
        return false;
    const auto buffer = std::make_unique<char[]>(size);
    auto* user = reinterpret_cast<TOKEN_USER*>(buffer.get());
    return GetTokenInformation(token.handle, TokenUser, user, size, &size) &&
           EqualSid(owner, user->User.Sid);
}

QString AccountName(PSID owner) {
    wchar_t name[256] = {};
    wchar_t domain[256] = {};
    DWORD nameSize = 256;
    DWORD domainSize = 256;
    SID_NAME_USE use{};
    if (!LookupAccountSidW(nullptr, owner, name, &nameSize, domain, &domainSize, &use))
        return QStringLiteral("（未知的帐户）");
    const QString account = QString::fromWCharArray(name);
    return domainSize > 0 ? QString::fromWCharArray(domain) + u'\\' + account : account;
}

}  // namespace

bool RunsAsAdministrator() {
    const Token token;
    TOKEN_ELEVATION elevation{};
    DWORD size = sizeof elevation;
    return token.handle != nullptr &&
           GetTokenInformation(token.handle, TokenElevation, &elevation, size, &size) &&
           elevation.TokenIsElevated != 0;
}

QString OtherOwner(const QString& path, const platform::FileFacts&) {
    if (!RunsAsAdministrator())
        return {};
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    // FAT and exFAT keep no owner: everyone who reaches such a file may change it anyway.
    if (GetNamedSecurityInfoW(native.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                              nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return {};
    }
    QString other;
    if (owner != nullptr && !IsWellKnownSid(owner, WinLocalSystemSid) &&
        !IsWellKnownSid(owner, WinBuiltinAdministratorsSid) && !IsOwnAccount(owner)) {
        other = AccountName(owner);
    }
    LocalFree(descriptor);
    return other;
}

QString RunAsOwnerAdvice(const QString& owner, const QString& command, const QString& path) {
    return QStringLiteral("请以该用户（%1）的身份、不以管理员身份运行：%2")
        .arg(owner, platform::PastableCommand(
                        {QDir::toNativeSeparators(QCoreApplication::applicationFilePath()), command,
                         QDir::toNativeSeparators(path)}));
}
