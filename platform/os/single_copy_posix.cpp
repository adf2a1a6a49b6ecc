#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>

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
// mark, or plant a link where it is made. Empty when there is no such place.
QByteArray PrivateFolder(const QString& name) {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && IsPrivateFolder(QFile::encodeName(runtime)))
        return QFile::encodeName(runtime);
    const QByteArray own =
        QFile::encodeName(QDir::tempPath() + QStringLiteral("/%1-%2").arg(name).arg(::geteuid()));
    ::mkdir(own.constData(), 0700);
    return IsPrivateFolder(own) ? own : QByteArray();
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
