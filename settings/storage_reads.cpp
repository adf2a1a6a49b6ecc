#include "settings/storage_reads.h"

#include <memory>

#include "platform/forms/runtime.h"
#include "settings/access_check.h"

SettingsRecord ReadSettingsRecordWithin(const QString& appPath) {
    const QString filePath = SettingsFilePath(appPath);
    // Shared with the reader, which goes on alone when the storage does not answer in time.
    auto read = std::make_shared<platform::FileRead>();
    const bool answered = platform::runtime().RunWhileInputWaitsAtMost(
        QStringLiteral("settings file"),
        [reader = platform::runtime().SettingsFileReader(), filePath, read] {
            *read = reader(filePath, SettingsRecord::Size);
        },
        kStorageDeadline);
    if (!answered)
        throw NoAnswerError(filePath, kStorageDeadline);
    return SettingsRecordFromRead(filePath, *read);
}

std::optional<QString> ReadMasterDigestWithin(const AccessCheck& access) {
    auto digest = std::make_shared<QString>();
    const bool answered = platform::runtime().RunWhileInputWaitsAtMost(
        QStringLiteral("MasterPassword setting"),
        [reader = access.MasterDigestReader(), digest] { *digest = reader(); }, kStorageDeadline);
    if (!answered)
        return std::nullopt;
    return *digest;
}
