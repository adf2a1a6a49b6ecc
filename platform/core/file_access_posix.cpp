#include "platform/core/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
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

}  // namespace

FileRead ReadRegularFile(const QString& path, qint64 prefix, bool whole) {
    FileRead result;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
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

FileWrite CreateNewFile(const QString& path, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    QByteArray passing = folder + "/." + QFile::encodeName(QFileInfo(path).fileName()) + ".XXXXXX";
    const int fd = ::mkostemp(passing.data(), O_CLOEXEC);
    if (fd < 0)
        return Failed(errno);
    // The mode a file made by open() would have: mkostemp makes it the owner's alone.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    int error = 0;
    if (::fchmod(fd, 0666 & ~mask) != 0 || WriteAt(fd, bytes, 0) != bytes.size() ||
        ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    // link() takes the name only while nothing has it, and never follows a link found there.
    if (error == 0 && ::link(passing.constData(), name.constData()) != 0)
        error = errno;
    ::unlink(passing.constData());
    if (error == EEXIST)
        return {FileWrite::Result::Exists, {}};
    if (error != 0)
        return Failed(error);
    return {};
}

FileWrite WriteInPlace(const QString& path, const FileFacts& read, const QByteArray& expected,
                       qint64 offset, const QByteArray& bytes) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Failed(errno);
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
