#include "platform/core/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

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
            return {FileCause::NoPermission, {}};
        case EROFS:
            return {FileCause::ReadOnly, {}};
        case ENOLCK:
            return {FileCause::NoLocks, {}};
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
    facts.names = quint64(info.st_nlink);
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

// Closes the descriptor when it goes.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

  private:
    int fd_;
};

// Nobody but root and this account may add, rename or remove names in the folder.
bool OnlyOursMayChange(int folder) {
    struct stat info {};
    return ::fstat(folder, &info) == 0 && (info.st_uid == 0 || info.st_uid == ::geteuid()) &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Where the walk to a file's folder ended.
struct Folder {
    Descriptor fd;    // opened with O_PATH; invalid when the walk failed
    int error = 0;    // errno of the failure
    QByteArray link;  // the link on the way that was not followed (error ELOOP)
    QByteArray name;  // the file's own name in it
};

// The links a walk follows at most, as many as the kernel's own walk.
constexpr int kMostLinksFollowed = 40;

// Opens the folder at `folderPath` from the root one step at a time, never through a link another
// account may have put there: a link is followed only where it sits in a folder that only root
// and this account may change.
Folder WalkOwnLinksOnly(const QByteArray& folderPath) {
    Folder folder;
    QList<QByteArray> left = folderPath.split('/');
    std::reverse(left.begin(), left.end());
    Descriptor at(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    QByteArray walked;
    int followed = 0;
    while (at.valid() && !left.isEmpty()) {
        const QByteArray step = left.takeLast();
        if (step.isEmpty() || step == ".")
            continue;
        struct stat info {};
        if (::fstatat(at.get(), step.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            folder.error = errno;
            return folder;
        }
        if (S_ISLNK(info.st_mode)) {
            if (!OnlyOursMayChange(at.get()) || ++followed > kMostLinksFollowed) {
                folder.error = ELOOP;
                folder.link = walked + '/' + step;
                return folder;
            }
            QByteArray target(qsizetype(info.st_size) + 1, '\0');
            const ssize_t size =
                ::readlinkat(at.get(), step.constData(), target.data(), size_t(target.size()));
            if (size < 0 || size >= target.size()) {
                folder.error = size < 0 ? errno : EAGAIN;  // changed while it was read
                return folder;
            }
            target.truncate(size);
            QList<QByteArray> steps = target.split('/');
            std::reverse(steps.begin(), steps.end());
            left.append(steps);
            if (target.startsWith('/')) {
                at = Descriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                walked.clear();
            }
            continue;
        }
        Descriptor next(
            ::openat(at.get(), step.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) {
            // A link put there since the look above is seen as one: not followed.
            folder.error = errno == ELOOP ? ENOTDIR : errno;
            return folder;
        }
        at = std::move(next);
        walked += '/' + step;
    }
    if (!at.valid())
        folder.error = errno;
    folder.fd = std::move(at);
    return folder;
}

// The folder of `path`, walked to as `walk` says.
Folder OpenFolder(const QString& path, FolderWalk walk) {
    const QFileInfo info(path);
    const QByteArray folderPath = QFile::encodeName(info.absolutePath());
    Folder folder;
    if (walk == FolderWalk::OwnLinksOnly) {
        folder = WalkOwnLinksOnly(folderPath);
    } else {
        folder.fd = Descriptor(::open(folderPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folder.fd.valid())
            folder.error = errno;
    }
    folder.name = QFile::encodeName(info.fileName());
    return folder;
}

// Puts the folder's identity into `facts`.
bool IdentifyFolder(int folder, FileFacts& facts) {
    struct stat info {};
    if (::fstat(folder, &info) != 0)
        return false;
    facts.folderDevice = quint64(info.st_dev);
    facts.folderInode = quint64(info.st_ino);
    facts.folderShared = !OnlyOursMayChange(folder);
    return true;
}

// The folder walked to again is the one the first look found.
bool SameFolder(int folder, const FileFacts& first) {
    FileFacts now;
    return IdentifyFolder(folder, now) && now.folderDevice == first.folderDevice &&
           now.folderInode == first.folderInode;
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

// Gives the file without a name open at `fd` the name `name` in `folder`, while nothing has it.
bool NameUnnamed(int fd, int folder, const QByteArray& name) {
    const QByteArray opened = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, opened.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    // Without /proc: the same through the descriptor, which older kernels allow root alone.
    if (errno != ENOENT)
        return false;
    return ::linkat(fd, "", folder, name.constData(), AT_EMPTY_PATH) == 0;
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

// Whether `name` in `folder` still leads to the file open at `fd`, not to one another user put
// there; errno tells why when it cannot be seen.
enum class Holds { Yes, No, Unseen };
Holds NameHolds(int fd, int folder, const QByteArray& name) {
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) != 0)
        return Holds::Unseen;
    if (::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Holds::No : Holds::Unseen;
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino ? Holds::Yes : Holds::No;
}

// What the open of a file in a folder came to, as ReadRegularFile reports it.
FileRead Checked(int fd, qint64 prefix, bool whole) {
    FileRead result;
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
    if (result.problem != FileProblem::None)
        return result;
    result.facts = FactsOf(info);
    result.bytes.resize(qsizetype(prefix));
    const qint64 done = ReadAt(fd, result.bytes, 0);
    if (done < 0) {
        result.problem = FileProblem::ReadFailed;
        result.failure = FailureOf(errno);
        result.bytes.clear();
    } else {
        result.bytes.truncate(qsizetype(done));
    }
    return result;
}

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

}  // namespace

FileRead ReadRegularFile(const QString& path, qint64 prefix, bool whole) {
    const QByteArray name = QFile::encodeName(path);
    const Descriptor fd(::open(name.constData(), kReadFlags));
    if (!fd.valid()) {
        const int error = errno;
        FileRead result;
        result.problem = OpenProblem(path, error);
        result.failure = FailureOf(error);
        return result;
    }
    FileRead result = Checked(fd.get(), prefix, whole);
    if (result.problem == FileProblem::None) {
        struct stat info {};
        result.facts.writable = ::fstat(fd.get(), &info) == 0 && (info.st_mode & 0222) != 0 &&
                                ::access(name.constData(), W_OK) == 0;
    }
    return result;
}

FileRead ReadRegularFileNoLink(const QString& path, qint64 prefix, bool whole, FolderWalk walk) {
    FileRead result;
    const Folder folder = OpenFolder(path, walk);
    if (!folder.fd.valid()) {
        result.linkOnTheWay = QFile::decodeName(folder.link);
        result.problem = folder.error == ENOENT || folder.error == ENOTDIR || !folder.link.isEmpty()
                             ? FileProblem::FolderMissing
                         : folder.error == EACCES || folder.error == EPERM
                             ? FileProblem::NoPermission
                             : FileProblem::OpenFailed;
        result.failure = FailureOf(folder.error);
        return result;
    }
    const Descriptor fd(
        ::openat(folder.fd.get(), folder.name.constData(), kReadFlags | O_NOFOLLOW));
    if (!fd.valid()) {
        const int error = errno;
        struct stat link {};
        if (error == ELOOP &&
            ::fstatat(folder.fd.get(), folder.name.constData(), &link, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(link.st_mode)) {
            result.problem = FileProblem::NotRegular;
            result.link = true;
            return result;
        }
        result.problem = error == ENOENT ? FileProblem::Missing : OpenProblem(path, error);
        result.failure = FailureOf(error);
        return result;
    }
    result = Checked(fd.get(), prefix, whole);
    if (result.problem == FileProblem::None) {
        struct stat info {};
        const bool mayWrite =
            ::faccessat(folder.fd.get(), folder.name.constData(), W_OK, AT_SYMLINK_NOFOLLOW) == 0;
        if (!mayWrite && errno == EROFS)
            result.failure = FailureOf(EROFS);
        result.facts.writable =
            mayWrite && ::fstat(fd.get(), &info) == 0 && (info.st_mode & 0222) != 0;
        IdentifyFolder(folder.fd.get(), result.facts);
    }
    return result;
}

bool FolderOpenToAll(const QString& folderPath) {
    struct stat info {};
    return ::stat(QFile::encodeName(folderPath).constData(), &info) == 0 &&
           (info.st_mode & S_IWOTH) != 0 && (info.st_mode & S_ISVTX) == 0;
}

NameLook LookAtName(const QString& path, FolderWalk walk) {
    NameLook look;
    const Folder folder = OpenFolder(path, walk);
    if (!folder.fd.valid()) {
        look.linkOnTheWay = QFile::decodeName(folder.link);
        const bool missing =
            folder.error == ENOENT || folder.error == ENOTDIR || !folder.link.isEmpty();
        look.result = missing ? NameLook::Result::FolderMissing : NameLook::Result::Failed;
        look.failure = FailureOf(folder.error);
        return look;
    }
    if (!IdentifyFolder(folder.fd.get(), look.folder)) {
        look.result = NameLook::Result::Failed;
        look.failure = FailureOf(errno);
        return look;
    }
    struct stat info {};
    if (::fstatat(folder.fd.get(), folder.name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        look.result = NameLook::Result::Taken;
        look.emptyOwnFile =
            S_ISREG(info.st_mode) && info.st_size == 0 && info.st_uid == ::geteuid();
    } else if (errno != ENOENT) {
        look.result = NameLook::Result::Failed;
        look.failure = FailureOf(errno);
    }
    return look;
}

bool RemoveEmptyOwnFile(const QString& path, FolderWalk walk, const FileFacts& first) {
    const Folder folder = OpenFolder(path, walk);
    struct stat info {};
    return folder.fd.valid() && SameFolder(folder.fd.get(), first) &&
           ::fstatat(folder.fd.get(), folder.name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(info.st_mode) && info.st_size == 0 && info.st_uid == ::geteuid() &&
           ::unlinkat(folder.fd.get(), folder.name.constData(), 0) == 0;
}

FileWrite CreateNewFile(const QString& path, FolderWalk walk, const FileFacts& first,
                        const QByteArray& bytes) {
    const Folder folder = OpenFolder(path, walk);
    if (!folder.fd.valid()) {
        const bool gone =
            folder.error == ENOENT || folder.error == ENOTDIR || !folder.link.isEmpty();
        return gone ? FileWrite{FileWrite::Result::FolderChanged, {}} : Failed(folder.error);
    }
    if (!SameFolder(folder.fd.get(), first))
        return {FileWrite::Result::FolderChanged, {}};
    const QByteArray& name = folder.name;
    // Made as open() makes a file: 0666 less the umask, no mode change afterwards (exFAT has none).
    int fd = ::openat(folder.fd.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    const bool unnamed = fd >= 0;
    if (!unnamed) {
        if (!NoUnnamedFiles(errno))
            return Failed(errno);
        fd = ::openat(folder.fd.get(), name.constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0)
            return errno == EEXIST ? FileWrite{FileWrite::Result::Exists, {}} : Failed(errno);
    }
    int error = 0;
    if (WriteAt(fd, bytes, 0) != bytes.size() || ::fsync(fd) != 0)
        error = WriteError(fd, errno, bytes.size());
    if (error == 0 && unnamed && !NameUnnamed(fd, folder.fd.get(), name))
        error = errno;
    // In a folder where anyone may rename, another user's file may have taken the name meanwhile:
    // that one is neither reported as made nor removed.
    const Holds holds = NameHolds(fd, folder.fd.get(), name);
    const int unseen = holds == Holds::Unseen ? errno : 0;
    if (!unnamed && error != 0 && holds == Holds::Yes)
        ::unlinkat(folder.fd.get(), name.constData(), 0);
    struct stat made {};
    const bool closed = ::fstat(fd, &made) == 0 && (made.st_mode & S_IROTH) == 0;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == EEXIST)
        return {FileWrite::Result::Exists, {}};
    if (error != 0)
        return Failed(error);
    if (holds == Holds::No)
        return {FileWrite::Result::Replaced, {}};
    FileWrite done =
        holds == Holds::Unseen ? Failed(unseen, FileWrite::Result::Unconfirmed) : FileWrite{};
    done.closed = closed;
    return done;
}

// How long set-password waits for a lock another program holds for a moment: another
// set-password's write, which is over at once.
constexpr int kLockTries = 40;
constexpr useconds_t kLockPause = 50000;

// Takes the write lock on the whole file; false with errno when another program keeps it.
bool LockWhole(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    for (int tries = 1;; ++tries) {
        if (::fcntl(fd, F_SETLK, &lock) == 0)
            return true;
        if ((errno != EACCES && errno != EAGAIN) || tries == kLockTries)
            return false;
        ::usleep(kLockPause);
    }
}

// `now` differs from `expected` only in the `size` bytes from `offset` on.
bool ChangedOnlyThere(const QByteArray& now, const QByteArray& expected, qint64 offset,
                      qint64 size) {
    return now.size() == expected.size() && offset + size <= expected.size() &&
           now.first(qsizetype(offset)) == expected.first(qsizetype(offset)) &&
           now.sliced(qsizetype(offset + size)) == expected.sliced(qsizetype(offset + size));
}

FileWrite WriteInPlace(const QString& path, FolderWalk walk, const FileFacts& read,
                       const QByteArray& expected, qint64 offset, const QByteArray& bytes) {
    const Folder folder = OpenFolder(path, walk);
    if (!folder.fd.valid()) {
        const bool gone =
            folder.error == ENOENT || folder.error == ENOTDIR || !folder.link.isEmpty();
        return gone ? FileWrite{FileWrite::Result::FolderChanged, {}} : Failed(folder.error);
    }
    if (!SameFolder(folder.fd.get(), read))
        return {FileWrite::Result::FolderChanged, {}};
    const Descriptor fd(::openat(folder.fd.get(), folder.name.constData(),
                                 O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid()) {
        return errno == ELOOP || errno == ENOENT ? FileWrite{FileWrite::Result::Changed, {}}
                                                 : Failed(errno);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return Failed(errno);
    if (!S_ISREG(info.st_mode) || quint64(info.st_dev) != read.device ||
        quint64(info.st_ino) != read.inode) {
        return {FileWrite::Result::Changed, {}};
    }
    // A program that locks the file while it saves holds this off; one that saves without a lock
    // is seen by the comparison. Closing the descriptor lets the lock go.
    if (!LockWhole(fd.get())) {
        return errno == EACCES || errno == EAGAIN
                   ? FileWrite{FileWrite::Result::Failed, {FileCause::InUse, {}}}
                   : Failed(errno);
    }
    QByteArray now(expected.size() + 1, '\0');  // one more, to notice a file that grew
    const qint64 got = ReadAt(fd.get(), now, 0);
    if (got < 0)
        return Failed(errno);
    now.truncate(qsizetype(got));
    if (now != expected) {
        return {ChangedOnlyThere(now, expected, offset, bytes.size())
                    ? FileWrite::Result::ChangedThere
                    : FileWrite::Result::Changed,
                {}};
    }
    if (const qint64 written = WriteAt(fd.get(), bytes, offset); written != bytes.size()) {
        return Failed(errno,
                      written == 0 ? FileWrite::Result::Failed : FileWrite::Result::PartlyWritten);
    }
    if (::fdatasync(fd.get()) != 0)
        return Failed(errno, FileWrite::Result::PartlyWritten);
    return {};
}

}  // namespace platform
