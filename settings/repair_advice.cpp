#include "settings/repair_advice.h"

#include "platform/core/pastable_command.h"

#include <QDir>

namespace {

// The tool by the path it is installed at, beside the program: the package does not put it on
// the PATH.
QString Command(const QString& appPath, const QString& command) {
    return platform::PastableCommand(
        {QDir::toNativeSeparators(QDir(appPath).filePath(QStringLiteral("chengling-settings"))),
         command, QDir::toNativeSeparators(SettingsFilePath(appPath))});
}

}  // namespace

QString RepairAdvice(SettingsReadError::Repair repair, const QString& appPath) {
    using Repair = SettingsReadError::Repair;
    const QString create = Command(appPath, QStringLiteral("create"));
    switch (repair) {
        case Repair::Create:
            return QStringLiteral("请管理员用 %1 创建设置文件。").arg(create);
        case Repair::Replace:
            return QStringLiteral("请管理员移走它，再用 %1 创建设置文件。").arg(create);
        case Repair::MakeReadable:
            return QStringLiteral("请管理员让当前用户可以读取该文件。");
        case Repair::TryAgain:
            return QStringLiteral("请稍后再试一次；如果一直失败，请管理员检查存储设备。");
        case Repair::CloseHolder:
            return QStringLiteral("请关闭正在使用该文件的程序，然后再试一次。");
        case Repair::Reach:
            return QStringLiteral("请管理员检查存放该文件的存储设备或网络连接。");
        case Repair::Restore:
            break;
    }
    return QStringLiteral("请管理员从备份恢复该文件，或删除它后用 %1 重新创建。").arg(create);
}

QString SetPasswordAdvice(const QString& appPath) {
    return QStringLiteral("请管理员用 %1 重新设置密码。")
        .arg(Command(appPath, QStringLiteral("set-password")));
}
