#include "tools/administrator.h"

#include <pwd.h>
#include <unistd.h>

#include "platform/core/pastable_command.h"

#include <QCoreApplication>
#include <QFile>

bool RunsAsAdministrator() {
    return ::geteuid() == 0;
}

QString OtherOwner(const QString&, const platform::FileFacts& facts) {
    if (!RunsAsAdministrator() || facts.owner == 0 || facts.owner == ::geteuid())
        return {};
    const passwd* account = ::getpwuid(uid_t(facts.owner));
    return account != nullptr ? QFile::decodeName(account->pw_name) : QString::number(facts.owner);
}

QString RunAsOwnerAdvice(const QString& owner, const QString& command, const QString& path) {
    return QStringLiteral("请以该用户的身份运行，例如：%1")
        .arg(platform::PastableCommand({QStringLiteral("sudo"), QStringLiteral("-u"), owner,
                                        QCoreApplication::applicationFilePath(), command, path}));
}
