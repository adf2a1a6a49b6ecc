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

QString SystemWords(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

FileFacts FactsOf(const struct stat& info) {
    FileFacts facts;
    facts.device = quint64(info.st_dev);
    facts.inode = quint64(info.st_ino);
    facts.size = qint64(info.st_size);
    facts.modifiedNs = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    facts.changedNs = qint64(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec;
    facts.links = quint64(info.st_nlink);
    facts.owner = quint32(info.st_uid);
    facts.group = quint32(info.st_gid);
    facts.mode = quint32(info.st_mode & 07777);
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

}  // namespace

FileRead ReadRegularFile(const QString& path, qint64 prefix, bool whole) {
    FileRead result;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        result.problem = OpenProblem(path, error);
        result.detail = SystemWords(error);
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.problem = FileProblem::ReadFailed;
        result.detail = SystemWords(errno);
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
    qint64 done = 0;
    while (done < prefix) {
        const ssize_t got = ::read(fd, result.bytes.data() + done, size_t(prefix - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            result.problem = FileProblem::ReadFailed;
            result.detail = SystemWords(errno);
            break;
        }
        if (got == 0)
            break;
        done += got;
    }
    result.bytes.truncate(qsizetype(done));
    ::close(fd);
    return result;
}

std::optional<FileFacts> FileFactsOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FactsOf(info);
}

std::optional<QString> FinishReplacement(qintptr handle, const std::optional<FileFacts>& original) {
    const int fd = int(handle);
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return SystemWords(errno);
    // The owner first: changing it clears setuid and setgid, which the mode then restores.
    if (original && (now.st_uid != original->owner || now.st_gid != original->group) &&
        ::fchown(fd, original->owner, original->group) != 0) {
        return SystemWords(errno);
    }
    if (original && ::fchmod(fd, mode_t(original->mode)) != 0)
        return SystemWords(errno);
    if (::fsync(fd) != 0)
        return SystemWords(errno);
    return std::nullopt;
}

}  // namespace platform
