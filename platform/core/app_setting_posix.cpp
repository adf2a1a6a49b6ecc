#include "platform/core/app_setting.h"

#include <unistd.h>
#include <QDir>
#include <QSettings>
#include <QStringList>
#include <QTemporaryFile>

#include "platform/core/file_access.h"

namespace platform {

namespace {

// Far more than a few settings take; a larger file is not a settings file.
constexpr qint64 kLargestSettingsFile = 1 << 20;

// The administrator's folder is built in (CHENGLING_SYSTEM_CONFIG_DIR, by default /etc/xdg), never
// found through the environment: $XDG_CONFIG_DIRS is the user's to set, and through it a teacher
// could put a master password of their own above the administrator's. The user's own folder
// follows $XDG_CONFIG_HOME (default ~/.config): that place is theirs anyway.
QStringList ConfigFolders() {
    const QString userFolder = qEnvironmentVariable("XDG_CONFIG_HOME");
    return {QStringLiteral(CHENGLING_SYSTEM_CONFIG_DIR),
            QDir::isAbsolutePath(userFolder) ? userFolder
                                             : QDir::homePath() + QStringLiteral("/.config")};
}

// Another user could have written anything into a file of theirs, including a master password
// of their own.
bool IsTrusted(const FileFacts& facts) {
    return facts.owner == 0 || facts.owner == quint32(::geteuid());
}

}  // namespace

AppSetting ReadAppSetting(const QString& organisation, const QString& application,
                          const QString& key) {
    for (const QString& folder : ConfigFolders()) {
        const QString path = QStringLiteral("%1/%2/%3.conf").arg(folder, organisation, application);
        const FileRead read = ReadRegularFile(path, kLargestSettingsFile, /*whole=*/true);
        if (read.problem == FileProblem::Missing || read.problem == FileProblem::FolderMissing)
            continue;
        if (read.problem != FileProblem::None || !IsTrusted(read.facts))
            return {AppSetting::State::Unreadable, {}};
        // QSettings reads only by name: it is given a private copy of the bytes that were checked,
        // so that nothing put in the file's place meanwhile is read.
        QTemporaryFile copy;
        if (!copy.open() || copy.write(read.bytes) != read.bytes.size() || !copy.flush())
            return {AppSetting::State::Unreadable, {}};
        const QSettings settings(copy.fileName(), QSettings::IniFormat);
        if (settings.status() != QSettings::NoError)
            return {AppSetting::State::Unreadable, {}};
        if (settings.contains(key))
            return {AppSetting::State::Found, settings.value(key).toString()};
    }
    return {};
}

}  // namespace platform
