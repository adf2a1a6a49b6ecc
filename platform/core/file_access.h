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
    FileFailure failure;  // for OpenFailed and ReadFailed
    QByteArray bytes;
    FileFacts facts;
    bool link = false;  // ReadRegularFileNoLink found a link (problem NotRegular)
};

// Reads a regular file. It is opened first, without waiting (a pipe or a device put in its place
// never blocks), and then what was opened is checked, so that nothing swapped in between is
// read. Reads the first `prefix` bytes; with `whole`, the whole file, refused as TooLarge above
// `prefix` bytes. The file is closed before returning and never changed.
FileRead ReadRegularFile(const QString& path, qint64 prefix, bool whole);

// As ReadRegularFile, for a file that is to be changed: a symbolic link (on Windows any reparse
// point) at the last step of `path` is not followed, so that nobody who may rename things in its
// folder can send the change to another file.
FileRead ReadRegularFileNoLink(const QString& path, qint64 prefix, bool whole);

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
        Exists,        // something (a file, a link, a folder) has the name: nothing written
        Replaced,      // another file took the name while it was written: that file stays
        Changed,       // not the file or not the contents that were read: nothing written
        Failed,        // nothing written
        PartlyWritten  // failed after writing began: part of the new bytes may be in the file
    };
    Result result = Result::Done;
    FileFailure failure;  // for Failed and PartlyWritten
};

// Makes a new file at `path` that holds `bytes`, only while nothing has that name; a link found
// there is never followed. Where the file system can, the bytes reach the disk in a file without
// a name, which takes `path` in one step: nothing is left behind however the process ends. On one
// without that (FAT, exFAT, network shares) the file is made under `path` itself, exclusively,
// and removed again when writing fails; only a process killed meanwhile leaves it incomplete.
FileWrite CreateNewFile(const QString& path, const QByteArray& bytes);

// Writes `bytes` over the file at `path` from `offset` on, in place, when it is still the file
// that was read (`read`) and still holds exactly `expected`, compared under a lock; then flushes
// it to the disk. The file stays the same file: its other names, owner, mode, access lists and
// extended attributes stay, and a program that holds it open sees the change. Needs no new space
// on the disk when the bytes lie within the file. A link found at `path` is not followed: another
// file has taken the name (Changed).
FileWrite WriteInPlace(const QString& path, const FileFacts& read, const QByteArray& expected,
                       qint64 offset, const QByteArray& bytes);

}  // namespace platform
