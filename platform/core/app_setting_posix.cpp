#include "platform/core/app_setting.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/core/file_access.h"
#include "platform/core/ini_value.h"

namespace platform {

namespace {

using State = AppSetting::State;

// Far more than a few settings take; a larger file is not a settings file.
constexpr qint64 kLargestSettingsFile = 1 << 20;

// The user's own folder follows $XDG_CONFIG_HOME (default ~/.config): that place is theirs anyway.
QString UserFolder() {
    const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
    return QDir::isAbsolutePath(folder) ? folder : QDir::homePath() + QStringLiteral("/.config");
}

// Another user could have written anything into a file of theirs, including a master password
// of their own.
bool IsTrusted(const FileFacts& facts) {
    return facts.owner == 0 || facts.owner == quint32(::geteuid());
}

// Where a symbolic link at `path` leads, for the reason; empty when it is no link.
QString LinkTarget(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(name.constData(), target.data(), size_t(target.size()));
    return length < 0 ? QString() : QFile::decodeName(target.left(length));
}

QString ReadProblemWords(const FileRead& read) {
    switch (read.problem) {
        case FileProblem::Folder:
            return QStringLiteral("是一个文件夹，不是文件");
        case FileProblem::NotRegular:
            return QStringLiteral("不是普通文件（而是管道、设备或套接字）");
        case FileProblem::NoPermission:
            return QStringLiteral("本用户没有读取它的权限");
        case FileProblem::TooLarge:
            return QStringLiteral("大于 1 MB，不是设置文件");
        default:
            return QStringLiteral("无法读取：%1").arg(CauseWords(read.failure));
    }
}

struct Examined {
    State state = State::Absent;
    QString value;
    QString reason;
};

// What the file's text says about `key`; `administrators` when anything there must decide.
Examined FromText(const QByteArray& bytes, const QString& key, bool administrators) {
    const IniValue found = ReadIniGeneralValue(bytes, key);
    const State unused = administrators ? State::Unreadable : State::Absent;
    switch (found.state) {
        case IniValue::State::Found:
            return {State::Found, found.value, QStringLiteral("[General] 中有 %1").arg(key)};
        case IniValue::State::Twice:
            return {State::Unreadable,
                    {},
                    QStringLiteral("[General] 中有不止一个 %1，无法确定哪一个算数").arg(key)};
        case IniValue::State::NotText:
            return {unused,
                    {},
                    QStringLiteral("不是 UTF-8 文本（也许是 UTF-16，例如 PowerShell 的 > 写出的），"
                                   "读不出其中的设置")};
        case IniValue::State::NoKey:
            break;
    }
    if (!found.otherSection.isEmpty()) {
        return {unused,
                {},
                QStringLiteral("%1 写在 [%2] 里；本程序只读 [General] 中的 %1")
                    .arg(key, found.otherSection)};
    }
    return {unused, {}, QStringLiteral("[General] 中没有 %1").arg(key)};
}

const QString kOff = QStringLiteral("，主密码因此停用");

// What a file that was read says about `key`; `administrators` when anything there must decide.
Examined FromRead(const FileRead& read, const QString& key, bool administrators) {
    if (read.problem != FileProblem::None)
        return {State::Unreadable, {}, ReadProblemWords(read) + kOff};
    if (!IsTrusted(read.facts)) {
        return {State::Unreadable,
                {},
                QStringLiteral("属于另一个用户（uid %1），不可信").arg(read.facts.owner) + kOff};
    }
    Examined examined = FromText(read.bytes, key, administrators);
    if (examined.state == State::Unreadable)
        examined.reason += kOff;
    else if (examined.state == State::Absent)
        examined.reason += QStringLiteral("，不算数");
    return examined;
}

QString NowhereWords(const QString& target) {
    return QStringLiteral("是指向 %1 的链接，而那里不存在或无法到达（也许是没有挂载的网络共享）")
               .arg(target) +
           kOff;
}

// The administrator's folder is built in (CHENGLING_SYSTEM_CONFIG_DIR, by default /etc/xdg), never
// found through the environment: $XDG_CONFIG_DIRS is the user's to set, and through it a teacher
// could put a master password of their own above the administrator's. Whatever the administrator
// put there decides: a place they meant to use but the program cannot must not hand the decision
// to the teacher's place or to the built-in value.
Examined ExamineAdministrators(const QString& folder, const QString& path, const QString& key) {
    const QByteArray folderName = QFile::encodeName(folder);
    struct stat info {};
    if (::lstat(folderName.constData(), &info) != 0) {
        const int error = errno;
        if (error == ENOENT)
            return {State::Absent, {}, QStringLiteral("没有 %1 文件夹，管理员未设置").arg(folder)};
        return {State::Unreadable,
                {},
                QStringLiteral("无法查看文件夹 %1：%2")
                        .arg(folder, QString::fromLocal8Bit(std::strerror(error))) +
                    kOff};
    }
    if (S_ISLNK(info.st_mode) && ::stat(folderName.constData(), &info) != 0)
        return {State::Unreadable,
                {},
                QStringLiteral("文件夹 ") + folder + NowhereWords(LinkTarget(folder))};
    if (!S_ISDIR(info.st_mode))
        return {State::Unreadable, {}, QStringLiteral("%1 不是文件夹").arg(folder) + kOff};

    const FileRead read = ReadRegularFile(path, kLargestSettingsFile, /*whole=*/true);
    if (read.problem == FileProblem::Missing || read.problem == FileProblem::FolderMissing) {
        if (const QString target = LinkTarget(path); !target.isEmpty())
            return {State::Unreadable, {}, NowhereWords(target)};
        return {State::Unreadable,
                {},
                QStringLiteral("管理员的文件夹 %1 存在，其中却没有这个文件").arg(folder) + kOff};
    }
    return FromRead(read, key, /*administrators=*/true);
}

// The user's own place says nothing where it has no file or the file has no such key.
Examined ExamineUsers(const QString& path, const QString& key) {
    const FileRead read = ReadRegularFile(path, kLargestSettingsFile, /*whole=*/true);
    if (read.problem == FileProblem::Missing || read.problem == FileProblem::FolderMissing)
        return {State::Absent, {}, QStringLiteral("没有这个文件")};
    return FromRead(read, key, /*administrators=*/false);
}

}  // namespace

AppSettingReading ExamineAppSetting(const QString& organisation, const QString& application,
                                    const QString& key) {
    const QString name = QStringLiteral("%1/%2.conf").arg(organisation, application);
    const QString systemFolder =
        QStringLiteral(CHENGLING_SYSTEM_CONFIG_DIR "/%1").arg(organisation);
    const QString systemFile = QStringLiteral(CHENGLING_SYSTEM_CONFIG_DIR "/") + name;
    const QString userFile = UserFolder() + u'/' + name;

    const Examined system = ExamineAdministrators(systemFolder, systemFile, key);
    AppSettingReading reading{{system.state, system.value},
                              {{systemFile, system.state, system.reason}}};
    if (system.state != State::Absent) {
        reading.places.push_back(
            {userFile, State::Absent, QStringLiteral("前面的位置已经决定，未读取")});
        return reading;
    }
    const Examined user = ExamineUsers(userFile, key);
    reading.setting = {user.state, user.value};
    reading.places.push_back({userFile, user.state, user.reason});
    return reading;
}

AppSetting ReadAppSetting(const QString& organisation, const QString& application,
                          const QString& key) {
    return ExamineAppSetting(organisation, application, key).setting;
}

}  // namespace platform
