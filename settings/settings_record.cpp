#include "settings/settings_record.h"

#include "platform/core/file_access.h"
#include "platform/core/runtime_error.h"

#include <QDir>

#include <algorithm>

namespace {

const QString kSettingsFile = QStringLiteral("sys/vorn09");

SettingsReadError ReadError(const QString& filePath, const QString& cause,
                            SettingsReadError::Repair repair) {
    return SettingsReadError(
        QStringLiteral("无法读取设置文件 %1：%2").arg(QDir::toNativeSeparators(filePath), cause),
        repair);
}

// What can be done about a file that failed to open or to read.
SettingsReadError::Repair RepairFor(platform::FileCause cause) {
    using platform::FileCause;
    using Repair = SettingsReadError::Repair;
    switch (cause) {
        case FileCause::InUse:
            return Repair::CloseHolder;
        case FileCause::NoAnswer:
        case FileCause::MayPass:
            return Repair::TryAgain;
        case FileCause::NoPermission:
            return Repair::MakeReadable;
        case FileCause::NoSpace:
        case FileCause::ReadOnly:
        case FileCause::NoLocks:
        case FileCause::Other:
            break;
    }
    return Repair::Restore;
}

[[noreturn]] void ThrowReadError(const QString& filePath, const QString& cause,
                                 SettingsReadError::Repair repair) {
    throw ReadError(filePath, cause, repair);
}

QString IncompleteCause(qsizetype size) {
    return QStringLiteral("文件不完整：只有 %1 字节，共需 %2 字节。")
        .arg(size)
        .arg(SettingsRecord::Size);
}

void ReadCodes(QByteArrayView bytes, qsizetype offset, SettingsRecord::PasswordCodes& codes) {
    for (qsizetype i = 0; i < SettingsRecord::PasswordCodeCount; ++i) {
        const auto low = quint8(bytes[offset + 2 * i]);
        const auto high = quint8(bytes[offset + 2 * i + 1]);
        codes[size_t(i)] = qint16(quint16(low | high << 8));
    }
}

template <size_t N>
void ReadSlots(QByteArrayView bytes, qsizetype offset,
               std::array<SettingsRecord::TextSlot, N>& textSlots) {
    for (auto& slot : textSlots) {
        std::copy_n(bytes.data() + offset, slot.size(), slot.begin());
        offset += SettingsRecord::TextSlotSize;
    }
}

}  // namespace

QString SettingsFilePath(const QString& appPath) {
    // A drive or file-system root already ends with its separator.
    if (appPath.endsWith(u'/') || appPath.endsWith(u'\\')) {
        return appPath + kSettingsFile;
    }
    return appPath + u'/' + kSettingsFile;
}

SettingsRecord ReadSettingsRecord(const QString& appPath) {
    return ReadSettingsRecordFile(SettingsFilePath(appPath));
}

SettingsRecord ReadSettingsRecordFile(const QString& filePath) {
    return SettingsRecordFromRead(
        filePath, platform::ReadRegularFile(filePath, SettingsRecord::Size, /*whole=*/false));
}

SettingsReadError NoAnswerError(const QString& filePath, std::chrono::seconds deadline) {
    return ReadError(filePath, platform::NoAnswerWords(int(deadline.count())) + u'。',
                     SettingsReadError::Repair::Reach);
}

SettingsRecord SettingsRecordFromRead(const QString& filePath, const platform::FileRead& read) {
    using platform::FileProblem;
    using Repair = SettingsReadError::Repair;
    switch (read.problem) {
        case FileProblem::None:
            break;
        case FileProblem::FolderMissing:
            ThrowReadError(filePath, QStringLiteral("文件所在的文件夹不存在。"), Repair::Create);
        case FileProblem::Missing:
            ThrowReadError(filePath, QStringLiteral("文件不存在。"), Repair::Create);
        case FileProblem::Folder:
            ThrowReadError(filePath, QStringLiteral("这是一个文件夹，不是文件。"), Repair::Replace);
        case FileProblem::NotRegular:
        case FileProblem::TooLarge:
            ThrowReadError(filePath, QStringLiteral("这不是一个普通文件。"), Repair::Replace);
        case FileProblem::NoPermission:
            ThrowReadError(filePath, QStringLiteral("没有读取该文件的权限。"),
                           Repair::MakeReadable);
        case FileProblem::OpenFailed:
            ThrowReadError(filePath,
                           QStringLiteral("无法打开文件（%1）。").arg(CauseWords(read.failure)),
                           RepairFor(read.failure.cause));
        case FileProblem::ReadFailed:
            ThrowReadError(filePath,
                           QStringLiteral("读取失败（%1）。").arg(CauseWords(read.failure)),
                           RepairFor(read.failure.cause));
    }
    if (read.bytes.size() < SettingsRecord::Size) {
        ThrowReadError(filePath, IncompleteCause(read.bytes.size()), Repair::Restore);
    }
    return ParseSettingsRecord(read.bytes);
}

SettingsRecord ParseSettingsRecord(QByteArrayView bytes) {
    if (bytes.size() < SettingsRecord::Size) {
        throw platform::RuntimeError(
            QStringLiteral("设置记录%1").arg(IncompleteCause(bytes.size())));
    }
    SettingsRecord record;
    std::copy_n(bytes.data(), record.OtherSettings.size(),
                reinterpret_cast<char*>(record.OtherSettings.data()));
    ReadCodes(bytes, SettingsRecord::PasswordCodes0Offset, record.PasswordCodes0);
    ReadCodes(bytes, SettingsRecord::PasswordCodes1Offset, record.PasswordCodes1);
    ReadSlots(bytes, SettingsRecord::TextGroup1Offset, record.TextGroup1);
    ReadSlots(bytes, SettingsRecord::TextGroup2Offset, record.TextGroup2);
    return record;
}
