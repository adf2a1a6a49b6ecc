#include "settings/settings_entry.h"

#include <QDir>

#include "platform/core/runtime_error.h"
#include "platform/core/vb_text.h"
#include "settings/master_password.h"
#include "settings/repair_advice.h"
#include "settings/stored_password.h"

StoredPasswordRefusal ProgramFolderRefusal(const QString& failure) {
    return {failure, QStringLiteral("请管理员把程序移到名称只含常规文字的文件夹中。")};
}

StoredPasswordRefusal ReadRefusal(const SettingsReadError& failure, const QString& appPath) {
    return {failure.message(), RepairAdvice(failure.repair(), appPath)};
}

StoredPasswordOutcome StoredPasswordOf(const SettingsRecord& record, const QString& appPath) {
    try {
        return platform::Trim(DecodeStoredPassword(record, 0));
    } catch (const platform::RuntimeError& failure) {
        return StoredPasswordRefusal{
            QStringLiteral("设置文件 %1 中保存的密码无法使用：%2")
                .arg(QDir::toNativeSeparators(SettingsFilePath(appPath)), failure.message()),
            SetPasswordAdvice(appPath)};
    }
}

QString RefusalMessage(const StoredPasswordRefusal& refusal,
                       const std::optional<QString>& masterDigest) {
    QString left;
    if (!masterDigest)
        left = QStringLiteral("主密码的设置在 %1 秒内没有响应，现在没有任何密码能打开硬件设置。")
                   .arg(kStorageDeadline.count());
    else if (IsUsableMasterDigest(*masterDigest))
        left = QStringLiteral("只能使用主密码登录。");
    else
        left = QStringLiteral("主密码已停用，现在没有任何密码能打开硬件设置。");
    return refusal.failure + u'\n' + left + u'\n' + refusal.advice;
}
