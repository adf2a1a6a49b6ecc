#include "platform/core/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

FileFailure FailureOf(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return {FileCause::NoSpace, {}};
        case EACCES:
        case EPERM:
        case EROFS:
            return {FileCause::NoPermission, {}};
        case EBUSY:
        case ETXTBSY:
            return {FileCause::InUse, {}};
        case ETIMEDOUT:
            return {FileCause::NoAnswer, {}};
        case EIO:
        case EAGAIN:
        case ESTALE:
        case ENOMEM:
        case ENFILE:
        case EMFILE:
            return {FileCause::MayPass, {}};
        default:
            return {FileCause::Other, QString::fromLocal8Bit(std::strerror(error))};
    }
}

FileFacts FactsOf(const struct stat& info) {
    FileFacts facts;
    facts.device = quint64(info.st_dev);
    facts.inode = quint64(info.st_ino);
    facts.owner = quint32(info.st_uid);
    return facts;
}

FileProblem OpenProblem(const QString& path, int error) {
    switch (error) {
        case ENOENT:
            return QFileInfo(path).absoluteDir().exists() ? FileProblem::Missing
                                                          : FileProblem::FolderMissing;
        case ENOTDIR:
            return FileProblem::FolderMissing;
        case EACCES:
        case EPERM:
            return FileProblem::NoPermission;
        case ENXIO:  // a socket or a device without its driver
            return FileProblem::NotRegular;
        default:
            return FileProblem::OpenFailed;
    }
}

// Reads from `offset` until `into` is full or the file ends; returns the bytes read, or -1.
qint64 ReadAt(int fd, QByteArray& into, qint64 offset) {
    qint64 done = 0;
    while (done < into.size()) {
        const ssize_t got =
            ::pread(fd, into.data() + done, size_t(into.size() - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// Writes all of `bytes` at `offset`; returns the bytes written before a failure, or all of them.
qint64 WriteAt(int fd, const QByteArray& bytes, qint64 offset) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done),
                                     off_t(offset + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            if (put == 0)
                errno = ENOSPC;
            break;
        }
        done += put;
    }
    return done;
}

FileWrite Failed(int error, FileWrite::Result result = FileWrite::Result::Failed) {
    return {result, FailureOf(error)};
}

// The file system or the kernel makes no file without a name in the folder.
bool NoUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Gives the file without a name open at `fd` the name `name`, while nothing has it.
bool NameUnnamed(int fd, const QByteArray& name) {
    const QByteArray opened = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, opened.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    // Without /proc: the same through the descriptor, which older kernels allow root alone.
    if (errno != ENOENT)
        return false;
    return ::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0;
}

// Some FUSE file systems (fusefat) refuse a write to a full disk as not permitted: to the file
// just made, that can only mean the disk is full.
int WriteError(int fd, int error, qint64 wanted) {
    struct statvfs disk {};
    if ((error == EPERM || error == EACCES) && ::fstatvfs(fd, &disk) == 0 &&
        qint64(disk.f_bavail) * qint64(disk.f_frsize) < wanted) {
        return ENOSPC;
    }
    return error;
}

// Whether `name` still leads to the file open at `fd`, not to one another user put there.
bool NameHolds(int fd, const QByteArray& name) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(name.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Reads as ReadRegularFile does; `flags` may add O_NOFOLLOW.
FileRead OpenAndRead(const QString& path, qint64 prefix, bool whole, int flags) {
    FileRead result;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags);
    if (fd < 0) {
        const int error = errno;
        struct stat link {};
        if (error == ELOOP && (flags & O_NOFOLLOW) != 0 && ::lstat(name.constData(), &link) == 0 &&
            S_ISLNK(link.st_mode)) {
            result.problem = FileProblem::NotRegular;
            result.link = true;
            return result;
        }
        result.problem = OpenProblem(path, error);
        result.failure = FailureOf(error);
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.problem = FileProblem::ReadFailed;
        result.failure = FailureOf(errno);
    } else if (S_ISDIR(info.st_mode)) {
        result.problem = FileProblem::Folder;
    } else if (!S_ISREG(info.st_mode)) {
        result.problem = FileProblem::NotRegular;
    } else if (whole && info.st_size > prefix) {
        result.problem = FileProblem::TooLarge;
    }
    if (result.problem != FileProblem::None) {
        ::close(fd);
        return result;
    }
    result.facts = FactsOf(info);
    result.facts.writable = (info.st_mode & 0222) != 0 && ::access(name.constData(), W_OK) == 0;
    result.bytes.resize(qsizetype(prefix));
    const qint64 done = ReadAt(fd, result.bytes, 0);
    if (done < 0) {
        result.problem = FileProblem::ReadFailed;
        result.failure = FailureOf(errno);
        result.bytes.clear();
    } else {
        result.bytes.truncate(qsizetype(done));
    }
    ::close(fd);
    return result;
}

}  // namespace

FileRead ReadRegularFile(const QString& path, qint64 prefix, bool whole) {
    return OpenAndRead(path, prefix, whole, 0);
}

FileRead ReadRegularFileNoLink(const QString& path, qint64 prefix, bool whole) {
    return OpenAndRead(path, prefix, whole, O_NOFOLLOW);
}

bool FolderOpenToAll(const QString& folderPath) {
    struct stat info {};
    return ::stat(QFile::encodeName(folderPath).constData(), &info) == 0 &&
           (info.st_mode & S_IWOTH) != 0 && (info.st_mode & S_ISVTX) == 0;
}

FileWrite CreateNewFile(const QString& path, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // Made as open() makes a file: 0666 less the umask, no mode change afterwards (exFAT has none).
    int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    const bool unnamed = fd >= 0;
    if (!unnamed) {
        if (!NoUnnamedFiles(errno))
            return Failed(errno);
        fd = ::open(name.constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0)
            return errno == EEXIST ? FileWrite{FileWrite::Result::Exists, {}} : Failed(errno);
    }
    int error = 0;
    if (WriteAt(fd, bytes, 0) != bytes.size() || ::fsync(fd) != 0)
        error = WriteError(fd, errno, bytes.size());
    if (error == 0 && unnamed && !NameUnnamed(fd, name))
        error = errno;
    // In a folder where anyone may rename, another user's file may have taken the name meanwhile:
    // that one is neither reported as made nor removed.
    const bool holds = NameHolds(fd, name);
    if (!unnamed && error != 0 && holds)
        ::unlink(name.constData());
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == EEXIST)
        return {FileWrite::Result::Exists, {}};
    if (error != 0)
        return Failed(error);
    if (!holds)
        return {FileWrite::Result::Replaced, {}};
    return {};
}

FileWrite WriteInPlace(const QString& path, const FileFacts& read, const QByteArray& expected,
                       qint64 offset, const QByteArray& bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno == ELOOP ? FileWrite{FileWrite::Result::Changed, {}} : Failed(errno);
    const auto finish = [fd](FileWrite outcome) {
        ::close(fd);  // lets the lock go
        return outcome;
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return finish(Failed(errno));
    if (!S_ISREG(info.st_mode) || quint64(info.st_dev) != read.device ||
        quint64(info.st_ino) != read.inode) {
        return finish({FileWrite::Result::Changed, {}});
    }
    // A program that locks the file while it saves holds this off; one that saves without a lock
    // is seen by the comparison.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &lock) != 0) {
        const int error = errno;
        return finish(error == EACCES || error == EAGAIN
                          ? FileWrite{FileWrite::Result::Failed, {FileCause::InUse, {}}}
                          : Failed(error));
    }
    QByteArray now(expected.size() + 1, '\0');  // one more, to notice a file that grew
    const qint64 got = ReadAt(fd, now, 0);
    if (got < 0)
        return finish(Failed(errno));
    if (now.first(qsizetype(got)) != expected)
        return finish({FileWrite::Result::Changed, {}});
    if (const qint64 written = WriteAt(fd, bytes, offset); written != bytes.size()) {
        return finish(Failed(
            errno, written == 0 ? FileWrite::Result::Failed : FileWrite::Result::PartlyWritten));
    }
    if (::fdatasync(fd) != 0)
        return finish(Failed(errno, FileWrite::Result::PartlyWritten));
    return finish({});
}

}  // namespace platform
