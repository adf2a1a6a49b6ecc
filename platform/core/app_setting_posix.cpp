#include "platform/core/app_setting.h"

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <cstdlib>

#include "platform/core/file_access.h"
#include "platform/core/write_all_posix.h"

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

// QSettings reads only by name: it is given a private copy of the bytes that were checked, so
// that nothing put in the file's place meanwhile is read. The copy has its name from the start
// (mkstemp): this runs on a thread with descriptors of its own (a read that may hang), where a file
// made without a name, as QTemporaryFile makes it, cannot be given one through /proc/self/fd.
class PrivateCopy {
  public:
    explicit PrivateCopy(const QByteArray& bytes)
        : path_(QFile::encodeName(QDir::tempPath()) + "/chengling-setting-XXXXXX") {
        const int fd = ::mkstemp(path_.data());
        if (fd < 0) {
            path_.clear();
            return;
        }
        const bool written = WriteAll(fd, bytes);
        if (::close(fd) != 0 || !written) {
            ::unlink(path_.constData());
            path_.clear();
        }
    }
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;
    ~PrivateCopy() {
        if (!path_.isEmpty())
            ::unlink(path_.constData());
    }

    // Empty when no copy could be made.
    QString name() const { return QFile::decodeName(path_); }

  private:
    QByteArray path_;
};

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
        const PrivateCopy copy(read.bytes);
        if (copy.name().isEmpty())
            return {AppSetting::State::Unreadable, {}};
        const QSettings settings(copy.name(), QSettings::IniFormat);
        if (settings.status() != QSettings::NoError)
            return {AppSetting::State::Unreadable, {}};
        if (settings.contains(key))
            return {AppSetting::State::Found, settings.value(key).toString()};
    }
    return {};
}

}  // namespace platform
