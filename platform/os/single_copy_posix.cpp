#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>

#include "platform/core/runtime_error.h"
#include "platform/os/single_copy.h"

namespace platform {

namespace {

// A folder that only this user can reach: owned by them, no access for anyone else, not a link.
bool IsPrivateFolder(const QByteArray& path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// The user's runtime folder; without one (su, sudo, cron), a folder of this user's own in the
// temporary folder. Never a place that others can write to: there another user could hold the
// mark, or plant a link where it is made. Empty when no such folder can be made. When that name
// is taken by a folder that is not this user's alone, another user may have made it first to
// hold the mark there or to keep it from being seen: the program does not run then, so that two
// copies can never run; the teacher is told which folder to remove.
QByteArray PrivateFolder(const QString& name) {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && IsPrivateFolder(QFile::encodeName(runtime)))
        return QFile::encodeName(runtime);
    const QString ownName = QDir::tempPath() + QStringLiteral("/%1-%2").arg(name).arg(::geteuid());
    const QByteArray own = QFile::encodeName(ownName);
    if (::mkdir(own.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    if (!IsPrivateFolder(own)) {
        throw RuntimeError(QStringLiteral("无法确定程序是否已在运行：运行标记的文件夹 %1 "
                                          "是其他用户的、其他用户可以写的，或是一个符号连接。"
                                          "请管理员删除这个文件夹后再启动程序。")
                               .arg(QDir::toNativeSeparators(ownName)));
    }
    return own;
}

}  // namespace

SingleCopyLock::~SingleCopyLock() {
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_));
}

bool SingleCopyLock::Acquire(const QString& name) {
    const QByteArray folder = PrivateFolder(name);
    if (folder.isEmpty())
        return true;
    const QByteArray path = folder + '/' + QFile::encodeName(name) + ".lock";
    const int fd =
        ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool heldElsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return !heldElsewhere;
    }
    handle_ = fd;
    return true;
}

}  // namespace platform
