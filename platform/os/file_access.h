#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace platform {

// What identifies a file and its contents, to notice a change or a replacement, and whom it
// belongs to, to keep that when it is rewritten.
struct FileFacts {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    quint64 links = 1;
    quint32 owner = 0;
    quint32 group = 0;
    quint32 mode = 0;  // permission bits with setuid, setgid and sticky
    bool writable = true;

    bool SameContents(const FileFacts& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedNs == other.modifiedNs && changedNs == other.changedNs;
    }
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
    QString detail;  // the system's words, for OpenFailed and ReadFailed
    QByteArray bytes;
    FileFacts facts;
};

// Reads a regular file. It is opened first, without waiting (a pipe or a device put in its place
// never blocks), and then what was opened is checked, so that nothing swapped in between is
// read. Reads the first `prefix` bytes; with `whole`, the whole file, refused as TooLarge above
// `prefix` bytes. The file is closed before returning and never changed.
FileRead ReadRegularFile(const QString& path, qint64 prefix, bool whole);

// Reads the first `prefix` bytes of a regular file, as ReadRegularFile does without `whole`.
using FileReader = std::function<FileRead(const QString& path, qint64 prefix)>;

// The facts of the file at `path` now, or nothing when there is none.
std::optional<FileFacts> FileFactsOf(const QString& path);

// Gives an open file that is to replace another (its handle) that file's owner, group and mode,
// and writes it through to the disk. Returns the system's words for what failed, or nothing.
std::optional<QString> FinishReplacement(qintptr handle, const std::optional<FileFacts>& original);

}  // namespace platform
