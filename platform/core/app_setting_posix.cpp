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

// The folders of the XDG base directories: the system's in order, then the user's.
QStringList ConfigFolders() {
    QStringList folders;
    for (const QString& folder :
         qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            folders << folder;
    }
    if (folders.isEmpty())
        folders << QStringLiteral("/etc/xdg");
    const QString userFolder = qEnvironmentVariable("XDG_CONFIG_HOME");
    folders << (QDir::isAbsolutePath(userFolder) ? userFolder
                                                 : QDir::homePath() + QStringLiteral("/.config"));
    return folders;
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
