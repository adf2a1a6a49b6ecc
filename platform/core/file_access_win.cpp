#include "platform/core/file_access.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// Qt skips the access-control lists unless this is raised: then isReadable() tells a file the
// user may not read from one that failed to open for another reason (in use, for one).
extern Q_CORE_EXPORT int qt_ntfs_permission_lookup;

namespace platform {

namespace {

FileFacts FactsOf(const QFileInfo& info) {
    FileFacts facts;
    facts.size = info.size();
    facts.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1'000'000;
    facts.writable = info.isWritable();
    return facts;
}

}  // namespace

FileRead ReadRegularFile(const QString& path, qint64 prefix, bool whole) {
    FileRead result;
    const QFileInfo info(path);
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ++qt_ntfs_permission_lookup;
        const bool readable = QFileInfo(path).isReadable();
        --qt_ntfs_permission_lookup;
        result.problem = readable ? FileProblem::OpenFailed : FileProblem::NoPermission;
        result.detail = file.errorString();
        return result;
    }
    result.facts = FactsOf(info);
    result.bytes = file.read(prefix);
    if (file.error() != QFileDevice::NoError) {
        result.problem = FileProblem::ReadFailed;
        result.detail = file.errorString();
    }
    return result;
}

std::optional<FileFacts> FileFactsOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    return FactsOf(info);
}

// QSaveFile writes the file through on commit; Windows keeps no owner or mode to copy here.
std::optional<QString> FinishReplacement(qintptr, const std::optional<FileFacts>&) {
    return std::nullopt;
}

}  // namespace platform
