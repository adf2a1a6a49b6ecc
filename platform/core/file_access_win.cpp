#include "platform/core/file_access.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <windows.h>

#include <utility>
#include <vector>

// Qt skips the access-control lists unless this is raised: then isReadable() tells a file the
// user may not read from one that failed to open for another reason (in use, for one).
extern Q_CORE_EXPORT int qt_ntfs_permission_lookup;

namespace platform {

namespace {

FileFailure FailureOf(DWORD error) {
    switch (error) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return {FileCause::NoSpace, {}};
        case ERROR_ACCESS_DENIED:
            return {FileCause::NoPermission, {}};
        case ERROR_WRITE_PROTECT:
            return {FileCause::ReadOnly, {}};
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
            return {FileCause::InUse, {}};
        case ERROR_SEM_TIMEOUT:
        case ERROR_TIMEOUT:
            return {FileCause::NoAnswer, {}};
        case ERROR_CRC:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_GEN_FAILURE:
        case ERROR_IO_DEVICE:
        case ERROR_NOT_READY:
        case ERROR_NETNAME_DELETED:
        case ERROR_UNEXP_NET_ERR:
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
        case ERROR_TOO_MANY_OPEN_FILES:
            return {FileCause::MayPass, {}};
        default:
            return {FileCause::Other, qt_error_string(int(error))};
    }
}

LPCWSTR Native(const QString& path) {
    return reinterpret_cast<LPCWSTR>(path.utf16());
}

// Closes the handle when it goes.
class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (valid())
            CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    // Closes it now, for the outcome of closing.
    bool Close() { return CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0; }

  private:
    HANDLE handle_;
};

OVERLAPPED At(qint64 offset) {
    OVERLAPPED at{};
    at.Offset = DWORD(quint64(offset) & 0xFFFFFFFF);
    at.OffsetHigh = DWORD(quint64(offset) >> 32);
    return at;
}

// Reads from `offset` until `into` is full or the file ends; returns the bytes read, or -1.
qint64 ReadAt(HANDLE file, QByteArray& into, qint64 offset) {
    qint64 done = 0;
    while (done < into.size()) {
        OVERLAPPED at = At(offset + done);
        DWORD got = 0;
        if (!ReadFile(file, into.data() + done, DWORD(into.size() - done), &got, &at))
            return GetLastError() == ERROR_HANDLE_EOF ? done : -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// Writes all of `bytes` at `offset`; returns the bytes written before a failure, or all of them.
qint64 WriteAt(HANDLE file, const QByteArray& bytes, qint64 offset) {
    qint64 done = 0;
    while (done < bytes.size()) {
        OVERLAPPED at = At(offset + done);
        DWORD put = 0;
        if (!WriteFile(file, bytes.constData() + done, DWORD(bytes.size() - done), &put, &at))
            break;
        if (put == 0) {
            SetLastError(ERROR_DISK_FULL);
            break;
        }
        done += put;
    }
    return done;
}

FileWrite Failed(DWORD error, FileWrite::Result result = FileWrite::Result::Failed) {
    return {result, FailureOf(error)};
}

// `now` differs from `expected` only in the `size` bytes from `offset` on.
bool ChangedOnlyThere(const QByteArray& now, const QByteArray& expected, qint64 offset,
                      qint64 size) {
    return now.size() == expected.size() && offset + size <= expected.size() &&
           now.first(qsizetype(offset)) == expected.first(qsizetype(offset)) &&
           now.sliced(qsizetype(offset + size)) == expected.sliced(qsizetype(offset + size));
}

// The file's volume and index: together they name it whatever path leads to it.
void Identify(HANDLE file, FileFacts& facts) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(file, &info)) {
        facts.device = info.dwVolumeSerialNumber;
        facts.inode = quint64(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    }
}

// A symbolic link, a junction or another reparse point, opened as itself.
bool IsReparsePoint(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileInformationByHandle(file, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The folders from the root of a file's path down to its own, each opened as itself and held
// without FILE_SHARE_DELETE, so that none of them can be renamed or removed while they are held:
// the path then leads where it led when they were opened.
class HeldFolders {
  public:
    HeldFolders(const QString& path, FolderWalk walk) {
        const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
        QStringList steps = folder.split(u'\\', Qt::SkipEmptyParts);
        // The root: "C:\" or "\\server\share\".
        QString walked;
        if (folder.startsWith(QStringLiteral("\\\\")) && steps.size() >= 2) {
            walked = QStringLiteral("\\\\%1\\%2\\").arg(steps[0], steps[1]);
            steps.remove(0, 2);
        } else if (!steps.isEmpty()) {
            walked = steps.takeFirst() + u'\\';
        }
        if (!Hold(walked))
            return;
        for (const QString& step : steps) {
            walked += step;
            if (!Hold(walked))
                return;
            // Only the folder itself matters when links on the way are followed.
            if (walk == FolderWalk::Follow && held_.size() > 1) {
                CloseHandle(held_.front());
                held_.erase(held_.begin());
            }
            if (walk == FolderWalk::OwnLinksOnly && IsReparsePoint(held_.back())) {
                link_ = walked;
                error_ = ERROR_CANT_ACCESS_FILE;
                return;
            }
            walked += u'\\';
        }
        Identify(held_.back(), identity_);
        identity_.folderDevice = identity_.device;
        identity_.folderInode = identity_.inode;
    }
    ~HeldFolders() {
        for (HANDLE handle : held_)
            CloseHandle(handle);
    }
    HeldFolders(const HeldFolders&) = delete;
    HeldFolders& operator=(const HeldFolders&) = delete;

    bool valid() const { return error_ == ERROR_SUCCESS; }
    DWORD error() const { return error_; }
    bool missing() const {
        return error_ == ERROR_FILE_NOT_FOUND || error_ == ERROR_PATH_NOT_FOUND ||
               error_ == ERROR_DIRECTORY || !link_.isEmpty();
    }
    const QString& link() const { return link_; }
    // The folder's identity in folderDevice and folderInode.
    const FileFacts& identity() const { return identity_; }
    bool Same(const FileFacts& first) const {
        return valid() && identity_.folderDevice == first.folderDevice &&
               identity_.folderInode == first.folderInode;
    }

  private:
    bool Hold(const QString& folder) {
        const HANDLE handle = CreateFileW(
            Native(folder), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            error_ = GetLastError();
            return false;
        }
        held_.push_back(handle);
        return true;
    }

    std::vector<HANDLE> held_;
    DWORD error_ = ERROR_SUCCESS;
    QString link_;
    FileFacts identity_;
};

// Reads as ReadRegularFile does; with `noLink`, a reparse point at `path` is reported, not
// followed.
FileRead OpenAndRead(const QString& path, qint64 prefix, bool whole, bool noLink) {
    FileRead result;
    const QFileInfo info(path);
    if (noLink && (info.isSymbolicLink() || info.isJunction())) {
        result.problem = FileProblem::NotRegular;
        result.link = true;
        return result;
    }
    if (!info.exists()) {
        result.problem =
            info.absoluteDir().exists() ? FileProblem::Missing : FileProblem::FolderMissing;
        return result;
    }
    if (info.isDir()) {
        result.problem = FileProblem::Folder;
        return result;
    }
    if (!info.isFile()) {
        result.problem = FileProblem::NotRegular;
        return result;
    }
    if (whole && info.size() > prefix) {
        result.problem = FileProblem::TooLarge;
        return result;
    }
    Handle file(
        CreateFileW(Native(QDir::toNativeSeparators(path)), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    noLink ? FILE_FLAG_OPEN_REPARSE_POINT : FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        const DWORD error = GetLastError();
        ++qt_ntfs_permission_lookup;
        const bool readable = QFileInfo(path).isReadable();
        --qt_ntfs_permission_lookup;
        result.problem = readable ? FileProblem::OpenFailed : FileProblem::NoPermission;
        result.failure = FailureOf(error);
        return result;
    }
    // A link put in place after the look above is seen on what was opened.
    if (noLink && IsReparsePoint(file.get())) {
        result.problem = FileProblem::NotRegular;
        result.link = true;
        return result;
    }
    result.facts.writable = info.isWritable();
    Identify(file.get(), result.facts);
    BY_HANDLE_FILE_INFORMATION names{};
    if (GetFileInformationByHandle(file.get(), &names))
        result.facts.names = names.nNumberOfLinks;
    result.bytes.resize(qsizetype(prefix));
    const qint64 done = ReadAt(file.get(), result.bytes, 0);
    if (done < 0) {
        result.problem = FileProblem::ReadFailed;
        result.failure = FailureOf(GetLastError());
        result.bytes.clear();
    } else {
        result.bytes.truncate(qsizetype(done));
    }
    return result;
}

}  // namespace

FileRead ReadRegularFile(const QString& path, qint64 prefix, bool whole) {
    return OpenAndRead(path, prefix, whole, false);
}

FileRead ReadRegularFileNoLink(const QString& path, qint64 prefix, bool whole, FolderWalk walk) {
    const HeldFolders folders(path, walk);
    if (!folders.valid()) {
        FileRead result;
        result.linkOnTheWay = folders.link();
        result.problem = folders.missing()                        ? FileProblem::FolderMissing
                         : folders.error() == ERROR_ACCESS_DENIED ? FileProblem::NoPermission
                                                                  : FileProblem::OpenFailed;
        result.failure = FailureOf(folders.error());
        return result;
    }
    FileRead result = OpenAndRead(path, prefix, whole, true);
    result.facts.folderDevice = folders.identity().folderDevice;
    result.facts.folderInode = folders.identity().folderInode;
    return result;
}

bool FolderOpenToAll(const QString&) {
    return false;
}

NameLook LookAtName(const QString& path, FolderWalk walk) {
    NameLook look;
    const HeldFolders folders(path, walk);
    if (!folders.valid()) {
        look.linkOnTheWay = folders.link();
        look.result =
            folders.missing() ? NameLook::Result::FolderMissing : NameLook::Result::Failed;
        look.failure = FailureOf(folders.error());
        return look;
    }
    look.folder = folders.identity();
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        look.result = NameLook::Result::Taken;
    return look;
}

// A create on Windows names its file only once it is whole: it leaves no empty file.
bool RemoveEmptyOwnFile(const QString&, FolderWalk, const FileFacts&) {
    return false;
}

FileWrite CreateNewFile(const QString& path, FolderWalk walk, const FileFacts& folder,
                        const QByteArray& bytes) {
    const HeldFolders folders(path, walk);
    if (!folders.valid()) {
        return folders.missing() ? FileWrite{FileWrite::Result::FolderChanged, {}}
                                 : Failed(folders.error());
    }
    if (!folders.Same(folder))
        return {FileWrite::Result::FolderChanged, {}};
    const QFileInfo info(path);
    const QString passing =
        QDir::toNativeSeparators(info.absoluteDir().filePath(QStringLiteral(".%1.%2").arg(
            info.fileName(), QString::number(QRandomGenerator::global()->generate(), 16))));
    Handle file(CreateFileW(Native(passing), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return Failed(GetLastError());
    DWORD error = ERROR_SUCCESS;
    if (WriteAt(file.get(), bytes, 0) != bytes.size() || !FlushFileBuffers(file.get()))
        error = GetLastError();
    if (!file.Close() && error == ERROR_SUCCESS)
        error = GetLastError();
    // Without MOVEFILE_REPLACE_EXISTING the move takes the name only while nothing has it.
    if (error == ERROR_SUCCESS &&
        !MoveFileExW(Native(passing), Native(QDir::toNativeSeparators(path)),
                     MOVEFILE_WRITE_THROUGH)) {
        error = GetLastError();
    }
    if (error != ERROR_SUCCESS)
        DeleteFileW(Native(passing));
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        return {FileWrite::Result::Exists, {}};
    if (error != ERROR_SUCCESS)
        return Failed(error);
    return {};
}

FileWrite WriteInPlace(const QString& path, FolderWalk walk, const FileFacts& read,
                       const QByteArray& expected, qint64 offset, const QByteArray& bytes) {
    const HeldFolders folders(path, walk);
    if (!folders.valid()) {
        return folders.missing() ? FileWrite{FileWrite::Result::FolderChanged, {}}
                                 : Failed(folders.error());
    }
    if (!folders.Same(read))
        return {FileWrite::Result::FolderChanged, {}};
    Handle file(CreateFileW(Native(QDir::toNativeSeparators(path)), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid())
        return Failed(GetLastError());
    if (IsReparsePoint(file.get()))
        return {FileWrite::Result::Changed, {}};
    FileFacts now;
    Identify(file.get(), now);
    if (now.device != read.device || now.inode != read.inode)
        return {FileWrite::Result::Changed, {}};
    // A program that locks the file while it saves holds this off; one that saves without a lock
    // is seen by the comparison. Closing the handle lets the lock go.
    OVERLAPPED whole{};
    if (!LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                    MAXDWORD, &whole)) {
        return Failed(GetLastError());
    }
    QByteArray contents(expected.size() + 1, '\0');  // one more, to notice a file that grew
    const qint64 got = ReadAt(file.get(), contents, 0);
    if (got < 0)
        return Failed(GetLastError());
    contents.truncate(qsizetype(got));
    if (contents != expected) {
        return {ChangedOnlyThere(contents, expected, offset, bytes.size())
                    ? FileWrite::Result::ChangedThere
                    : FileWrite::Result::Changed,
                {}};
    }
    if (const qint64 written = WriteAt(file.get(), bytes, offset); written != bytes.size()) {
        return Failed(GetLastError(),
                      written == 0 ? FileWrite::Result::Failed : FileWrite::Result::PartlyWritten);
    }
    if (!FlushFileBuffers(file.get()))
        return Failed(GetLastError(), FileWrite::Result::PartlyWritten);
    return {};
}

}  // namespace platform
