#pragma once

#include "platform/core/file_failure.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace platform {

// What identifies a file, to notice that another one took its place, whom it belongs to, and
// whether it may be written.
struct FileFacts {
    quint64 device = 0;
    quint64 inode = 0;
    quint32 owner = 0;  // the owner's user id where the system has one
    bool writable = true;
    quint64 names = 1;  // hard links: the names the file has
    // The folder it was found in, walked to as FolderWalk says.
    quint64 folderDevice = 0;
    quint64 folderInode = 0;
    // Accounts other than root (Windows: none) and the caller's may add names to that folder.
    bool folderShared = false;
};

// How the folders on the way to a file are walked.
enum class FolderWalk {
    Follow,  // as the system resolves a path: every link on the way is followed
    // For the administrator: a symbolic link on the way is followed only where it sits in a folder
    // that nobody but root and the caller may change (Windows: no reparse point on the way is
    // followed), so that no other account can send the walk elsewhere.
    OwnLinksOnly,
};

enum class FileProblem {
    None,
    FolderMissing,
    Missing,
    Folder,
    NotRegular,  // a pipe, a device or a socket
    NoPermission,
    TooLarge,
    OpenFailed,
    ReadFailed,
};

struct FileRead {
    FileProblem problem = FileProblem::None;
    // For OpenFailed and ReadFailed; for a file read by ReadRegularFileNoLink that cannot be
    // written, why not, where the system says (a read-only file system).
    FileFailure failure;
    QByteArray bytes;
    FileFacts facts;
    bool link = false;     // ReadRegularFileNoLink found a link (problem NotRegular)
    QString linkOnTheWay;  // the folder on the way that is a link not followed (FolderMissing)
};

// Reads a regular file. It is opened first, without waiting (a pipe or a device put in its place
// never blocks), and then what was opened is checked, so that nothing swapped in between is
// read. Reads the first `prefix` bytes; with `whole`, the whole file, refused as TooLarge above
// `prefix` bytes. The file is closed before returning and never changed.
FileRead ReadRegularFile(const QString& path, qint64 prefix, bool whole);

// As ReadRegularFile, for a file that is to be changed: a symbolic link (on Windows any reparse
// point) at the last step of `path` is not followed, so that nobody who may rename things in its
// folder can send the change to another file, and the folders on the way are walked as `walk`
// says. The facts name the folder too, for the write to check that it still works there.
FileRead ReadRegularFileNoLink(const QString& path, qint64 prefix, bool whole, FolderWalk walk);

// What has the name `path` before a file is created there.
struct NameLook {
    enum class Result { Free, Taken, FolderMissing, Failed };
    Result result = Result::Free;
    FileFailure failure;   // for Failed
    QString linkOnTheWay;  // as FileRead's
    FileFacts folder;      // the folder's identity in folderDevice and folderInode
    // Taken by an empty regular file of the caller's, as a create killed on its way leaves.
    bool emptyOwnFile = false;
};

// Looks at the name `path` (a link there counts, even one leading nowhere) in the folder walked
// to as `walk` says.
NameLook LookAtName(const QString& path, FolderWalk walk);

// Removes the empty file of the caller's that LookAtName found at `path`, when the folder and the
// name still hold what it found; false otherwise.
bool RemoveEmptyOwnFile(const QString& path, FolderWalk walk, const FileFacts& folder);

// True when users other than the folder's owner may rename or remove what is in it: writable by
// everyone, without the sticky bit (as a FAT or exFAT file system shows itself). Windows: false,
// its access lists are left to the administrator.
bool FolderOpenToAll(const QString& folderPath);

// Reads the first `prefix` bytes of a regular file, as ReadRegularFile does without `whole`.
using FileReader = std::function<FileRead(const QString& path, qint64 prefix)>;

// What writing a file came to.
struct FileWrite {
    enum class Result {
        Done,
        Exists,    // something (a file, a link, a folder) has the name: nothing written
        Replaced,  // another file took the name while it was written: that file stays
        Changed,   // not the file or not the contents that were read: nothing written
        // The contents changed only where `bytes` go, the way a write like this one changes
        // them: another writer of the same bytes got there first. Nothing written.
        ChangedThere,
        FolderChanged,  // the folder walked to is not the one looked at first: nothing written
        Failed,         // nothing written
        PartlyWritten,  // failed after writing began: part of the new bytes may be in the file
        Unconfirmed     // made, but whether the name still leads to it could not be seen
    };
    Result result = Result::Done;
    FileFailure failure;  // for Failed, PartlyWritten and Unconfirmed
    // A file made that other accounts cannot read (the caller's umask), as its mode shows.
    bool closed = false;
};

// Makes a new file at `path` that holds `bytes`, only while nothing has that name and only in the
// folder that LookAtName found (`folder`), walked to again as `walk` says; a link found there is
// never followed. Where the file system can, the bytes reach the disk in a file without
// a name, which takes `path` in one step: nothing is left behind however the process ends. On one
// without that (FAT, exFAT, network shares) the file is made under `path` itself, exclusively,
// and removed again when writing fails; only a process killed meanwhile leaves it incomplete.
FileWrite CreateNewFile(const QString& path, FolderWalk walk, const FileFacts& folder,
                        const QByteArray& bytes);

// Writes `bytes` over the file at `path` from `offset` on, in place, when it is still the file
// that was read (`read`) in the same folder, walked to again as `walk` says, and still holds
// exactly `expected`, compared under a lock (on POSIX systems one another program holds is waited
// for up to 2 seconds, another writer's moment); then flushes it to the disk. The file stays the
// same file: its other names, owner, mode, access lists and extended attributes stay, and a program
// that holds it open sees the change. Needs no new space on the disk when the bytes lie within the
// file. A link found at `path` is not followed: another file has taken the name (Changed).
FileWrite WriteInPlace(const QString& path, FolderWalk walk, const FileFacts& read,
                       const QByteArray& expected, qint64 offset, const QByteArray& bytes);

}  // namespace platform
