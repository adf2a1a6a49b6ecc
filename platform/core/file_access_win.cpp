#include "platform/core/file_access.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <aclapi.h>
#include <windows.h>
#include <winternl.h>

#include <cstring>
#include <memory>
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

// The same by the name, held open as `held`: Wine opens what a Unix link leads to even when asked
// for the link itself, and shows the link only by its name.
bool IsReparsePoint(HANDLE held, const QString& name) {
    const DWORD attributes = GetFileAttributesW(Native(name));
    return IsReparsePoint(held) || (attributes != INVALID_FILE_ATTRIBUTES &&
                                    (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0);
}

// Makes the file `name` in `folder`, open for writing and for removing, while nothing has the name.
HANDLE CreateIn(HANDLE folder, const QString& name) {
    UNICODE_STRING unicodeName{};
    unicodeName.Buffer = const_cast<PWSTR>(Native(name));
    unicodeName.Length = USHORT(name.size() * sizeof(wchar_t));
    unicodeName.MaximumLength = unicodeName.Length;
    OBJECT_ATTRIBUTES attributes{};
    InitializeObjectAttributes(&attributes, &unicodeName, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK status{};
    HANDLE file = INVALID_HANDLE_VALUE;
    const NTSTATUS result =
        NtCreateFile(&file, GENERIC_WRITE | DELETE | SYNCHRONIZE, &attributes, &status, nullptr,
                     FILE_ATTRIBUTE_NORMAL, 0, FILE_CREATE,
                     FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    if (!NT_SUCCESS(result)) {
        SetLastError(RtlNtStatusToDosError(result));
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

// Gives the open file the name `name` in `folder`, while nothing has it.
bool NameIn(HANDLE file, HANDLE folder, const QString& name) {
    const DWORD nameBytes = DWORD(name.size() * sizeof(wchar_t));
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes, '\0');
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = folder;
    rename->FileNameLength = nameBytes;
    std::memcpy(rename->FileName, name.utf16(), nameBytes);
    // FILE_RENAME_INFO has the system's own layout. Wine's SetFileInformationByHandle would take
    // the name for a path.
    IO_STATUS_BLOCK status{};
    const NTSTATUS result =
        NtSetInformationFile(file, &status, rename, ULONG(buffer.size()), FileRenameInformation);
    SetLastError(RtlNtStatusToDosError(result));
    return NT_SUCCESS(result);
}

// Removes the open file once it is closed.
void Remove(HANDLE file) {
    FILE_DISPOSITION_INFO remove{TRUE};
    SetFileInformationByHandle(file, FileDispositionInfo, &remove, sizeof remove);
}

// The administrators, the system, the system's installer (which owns its folders) and the caller.
bool Trusted(PSID account) {
    if (IsWellKnownSid(account, WinLocalSystemSid) ||
        IsWellKnownSid(account, WinBuiltinAdministratorsSid)) {
        return true;
    }
    // NT SERVICE\TrustedInstaller
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID installer = nullptr;
    if (AllocateAndInitializeSid(&nt, 6, SECURITY_SERVICE_ID_BASE_RID, 956008885, 3418522649,
                                 1831038044, 1853292631, 2271478464, 0, 0, &installer)) {
        const bool isInstaller = EqualSid(account, installer);
        FreeSid(installer);
        if (isInstaller)
            return true;
    }
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    const auto buffer = std::make_unique<char[]>(size);
    auto* user = reinterpret_cast<TOKEN_USER*>(buffer.get());
    const bool caller = size > 0 && GetTokenInformation(token, TokenUser, user, size, &size) &&
                        EqualSid(account, user->User.Sid);
    CloseHandle(token);
    return caller;
}

// Accounts other than the trusted ones may add names to the folder open at `folder`, or give
// themselves the right to, as its access list says; a folder without one is open to all.
bool OthersMayAddNames(HANDLE folder) {
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(folder, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list,
                        nullptr, &descriptor) != ERROR_SUCCESS) {
        return true;
    }
    constexpr ACCESS_MASK kAddsNames =
        FILE_ADD_FILE | GENERIC_WRITE | GENERIC_ALL | WRITE_DAC | WRITE_OWNER;
    bool others = list == nullptr;
    for (DWORD index = 0; !others && index < list->AceCount; ++index) {
        void* entry = nullptr;
        if (!GetAce(list, index, &entry))
            continue;
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        others = allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
                 (allowed->Header.AceFlags & INHERIT_ONLY_ACE) == 0 &&
                 (allowed->Mask & kAddsNames) != 0 &&
                 !Trusted(const_cast<DWORD*>(&allowed->SidStart));
    }
    LocalFree(descriptor);
    return others;
}

// The folders from the root of a file's path down to its own, each opened as itself and held
// without FILE_SHARE_DELETE, so that none of them can be renamed or removed while they are held:
// the path then leads where it led when they were opened. The system weighs the sharing of an open
// only when it reads or writes contents: for the administrator each is held open for listing.
class HeldFolders {
  public:
    HeldFolders(const QString& path, FolderWalk walk) : walk_(walk) {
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
            if (walk == FolderWalk::OwnLinksOnly && IsReparsePoint(held_.back(), walked)) {
                link_ = walked;
                error_ = ERROR_CANT_ACCESS_FILE;
                return;
            }
            walked += u'\\';
        }
        Identify(held_.back(), identity_);
        identity_.folderDevice = identity_.device;
        identity_.folderInode = identity_.inode;
        if (walk == FolderWalk::OwnLinksOnly)
            identity_.folderShared = OthersMayAddNames(held_.back());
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
    // The file's own folder, held open.
    HANDLE folder() const { return held_.back(); }
    bool Same(const FileFacts& first) const {
        return valid() && identity_.folderDevice == first.folderDevice &&
               identity_.folderInode == first.folderInode;
    }

  private:
    bool Hold(const QString& folder) {
        const DWORD access = walk_ == FolderWalk::OwnLinksOnly
                                 ? FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL
                                 : FILE_READ_ATTRIBUTES;
        const HANDLE handle = CreateFileW(
            Native(folder), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            error_ = GetLastError();
            return false;
        }
        held_.push_back(handle);
        return true;
    }

    const FolderWalk walk_;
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
    // What was opened decides, not what the name showed before: another file may have taken it.
    BY_HANDLE_FILE_INFORMATION opened{};
    if (GetFileInformationByHandle(file.get(), &opened)) {
        result.facts.names = opened.nNumberOfLinks;
        if (whole && (qint64(opened.nFileSizeHigh) << 32 | opened.nFileSizeLow) > prefix) {
            result.problem = FileProblem::TooLarge;
            return result;
        }
    }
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
    result.facts.folderShared = folders.identity().folderShared;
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
    // Made and named in the folder held, by its handle, not by a path that a junction put in its
    // place would lead elsewhere.
    const QString name = QFileInfo(path).fileName();
    const QString passing = QStringLiteral(".%1.%2").arg(
        name, QString::number(QRandomGenerator::global()->generate(), 16));
    Handle file(CreateIn(folders.folder(), passing));
    if (!file.valid())
        return Failed(GetLastError());
    DWORD error = ERROR_SUCCESS;
    if (WriteAt(file.get(), bytes, 0) != bytes.size() || !FlushFileBuffers(file.get()))
        error = GetLastError();
    // The name is taken only while nothing has it.
    if (error == ERROR_SUCCESS && !NameIn(file.get(), folders.folder(), name))
        error = GetLastError();
    if (error != ERROR_SUCCESS)
        Remove(file.get());
    if (!file.Close() && error == ERROR_SUCCESS)
        error = GetLastError();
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
