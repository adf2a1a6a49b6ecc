#include "tools/check_master.h"

#include "platform/core/file_failure.h"
#include "platform/core/runtime_error.h"
#include "settings/master_password.h"
#include "tools/storage_wait.h"
#include "tools/terminal_text.h"

#include <QDir>
#include <QStringList>

#include <cstdio>

namespace {

QString Verdict(platform::AppSetting::State state) {
    switch (state) {
        case platform::AppSetting::State::Found:
            return QStringLiteral("使用");
        case platform::AppSetting::State::Unreadable:
            return QStringLiteral("主密码停用");
        case platform::AppSetting::State::Absent:
            break;
    }
    return QStringLiteral("忽略");
}

// What the program makes of the setting, read just as the program reads it.
QString Report() {
    const MasterDigestReading reading = ExamineMasterDigestSetting();
    QStringList lines{QStringLiteral("MasterPassword 设置的位置，按程序读取的顺序：")};
    const platform::SettingPlace* deciding = nullptr;
    for (const platform::SettingPlace& place : reading.places) {
        lines << QStringLiteral("%1. %2：%3（%4）")
                     .arg(lines.size())
                     .arg(QDir::toNativeSeparators(place.place), Verdict(place.state),
                          place.reason);
        if (!deciding && place.state != platform::AppSetting::State::Absent)
            deciding = &place;
    }
    if (!deciding) {
        lines << QStringLiteral("结果：没有位置设置主密码，使用内置的主密码。");
    } else if (deciding->state == platform::AppSetting::State::Unreadable) {
        lines << QStringLiteral("结果：主密码停用（见第 %1 项）。")
                     .arg(deciding - reading.places.data() + 1);
    } else if (reading.digest.isEmpty()) {
        lines << QStringLiteral("结果：MasterPassword 为空，主密码停用。");
    } else if (!IsUsableMasterDigest(reading.digest)) {
        lines << QStringLiteral(
            "结果：MasterPassword 的值不是 chengling-settings master-digest "
            "生成的那种摘要（或已损坏），主密码停用。");
    } else {
        lines << QStringLiteral("结果：主密码由 %1 设定。")
                     .arg(QDir::toNativeSeparators(deciding->place));
    }
    return lines.join(u'\n');
}

}  // namespace

int CheckMaster() {
    // The administrator's place may be a link to a share that stops answering.
    const std::optional<QByteArray> report =
        RunOnStorage([] { return Report().toUtf8(); }, kToolStorageDeadline);
    if (!report) {
        throw platform::RuntimeError(
            QStringLiteral("读取 MasterPassword 设置时%1。请检查存储设备或网络连接，然后再试一次。")
                .arg(platform::NoAnswerWords(int(kToolStorageDeadline.count()))));
    }
    std::fputs(ToTerminal(QString::fromUtf8(*report) + u'\n').constData(), stdout);
    return 0;
}
