#include "platform/core/app_setting.h"

#include <QDir>
#include <QSettings>
#include <QStringList>

#include "platform/core/file_access.h"

namespace platform {

namespace {

// Far more than a few settings take; a larger file is not a settings file.
constexpr qint64 kLargestSettingsFile = 1 << 20;

// The folders of the XDG base directories: the user's, then the system's in order.
QStringList ConfigFolders() {
    QStringList folders;
    const QString userFolder = qEnvironmentVariable("XDG_CONFIG_HOME");
    folders << (QDir::isAbsolutePath(userFolder) ? userFolder
                                                 : QDir::homePath() + QStringLiteral("/.config"));
    QStringList systemFolders;
    for (const QString& folder :
         qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            systemFolders << folder;
    }
    if (systemFolders.isEmpty())
        systemFolders << QStringLiteral("/etc/xdg");
    return folders + systemFolders;
}

}  // namespace

AppSetting ReadAppSetting(const QString& organisation, const QString& application,
                          const QString& key) {
    for (const QString& folder : ConfigFolders()) {
        const QString path = QStringLiteral("%1/%2/%3.conf").arg(folder, organisation, application);
        const FileRead read = ReadRegularFile(path, kLargestSettingsFile, /*whole=*/true);
        if (read.problem == FileProblem::Missing || read.problem == FileProblem::FolderMissing)
            continue;
        if (read.problem != FileProblem::None)
            return {AppSetting::State::Unreadable, {}};
        const QSettings settings(path, QSettings::IniFormat);
        if (settings.status() != QSettings::NoError)
            return {AppSetting::State::Unreadable, {}};
        if (settings.contains(key))
            return {AppSetting::State::Found, settings.value(key).toString()};
    }
    return {};
}

}  // namespace platform
