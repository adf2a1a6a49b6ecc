#include "tools/storage_steps.h"

#include "platform/core/runtime_error.h"
#include "tools/storage_wait.h"

#include <QDataStream>
#include <QIODevice>

#include <functional>

namespace {

using platform::FileFacts;
using platform::FileFailure;
using platform::FileRead;
using platform::FileWrite;
using platform::FolderWalk;
using platform::NameLook;

// The answers cross from the step's process to the tool's as bytes.
QDataStream& operator<<(QDataStream& out, const FileFailure& failure) {
    return out << int(failure.cause) << failure.systemWords;
}

QDataStream& operator>>(QDataStream& in, FileFailure& failure) {
    int cause = 0;
    in >> cause >> failure.systemWords;
    failure.cause = platform::FileCause(cause);
    return in;
}

QDataStream& operator<<(QDataStream& out, const FileFacts& facts) {
    return out << facts.device << facts.inode << facts.owner << facts.writable << facts.names
               << facts.folderDevice << facts.folderInode << facts.folderShared;
}

QDataStream& operator>>(QDataStream& in, FileFacts& facts) {
    return in >> facts.device >> facts.inode >> facts.owner >> facts.writable >> facts.names >>
           facts.folderDevice >> facts.folderInode >> facts.folderShared;
}

QDataStream& operator<<(QDataStream& out, const FileRead& read) {
    return out << int(read.problem) << read.failure << read.bytes << read.facts << read.link
               << read.linkOnTheWay;
}

QDataStream& operator>>(QDataStream& in, FileRead& read) {
    int problem = 0;
    in >> problem >> read.failure >> read.bytes >> read.facts >> read.link >> read.linkOnTheWay;
    read.problem = platform::FileProblem(problem);
    return in;
}

QDataStream& operator<<(QDataStream& out, const NameLook& look) {
    return out << int(look.result) << look.failure << look.linkOnTheWay << look.folder
               << look.emptyOwnFile;
}

QDataStream& operator>>(QDataStream& in, NameLook& look) {
    int result = 0;
    in >> result >> look.failure >> look.linkOnTheWay >> look.folder >> look.emptyOwnFile;
    look.result = NameLook::Result(result);
    return in;
}

QDataStream& operator<<(QDataStream& out, const FileWrite& write) {
    return out << int(write.result) << write.failure << write.closed;
}

QDataStream& operator>>(QDataStream& in, FileWrite& write) {
    int result = 0;
    in >> result >> write.failure >> write.closed;
    write.result = FileWrite::Result(result);
    return in;
}

template <typename Answer>
Answer Run(const std::function<Answer()>& step, const QString& noAnswer) {
    const std::optional<QByteArray> bytes = RunOnStorage(
        [step] {
            QByteArray packed;
            QDataStream out(&packed, QIODevice::WriteOnly);
            out << step();
            return packed;
        },
        kToolStorageDeadline);
    if (!bytes)
        throw platform::RuntimeError(noAnswer);
    Answer answer{};
    QDataStream in(*bytes);
    in >> answer;
    if (in.status() != QDataStream::Ok)
        throw platform::RuntimeError(QStringLiteral("读写设置文件的步骤意外中止，未能完成。"));
    return answer;
}

}  // namespace

FileRead ReadOnStorage(const QString& path, qint64 prefix, bool whole, bool noLink, FolderWalk walk,
                       const QString& noAnswer) {
    return Run<FileRead>(
        [=] {
            return noLink ? platform::ReadRegularFileNoLink(path, prefix, whole, walk)
                          : platform::ReadRegularFile(path, prefix, whole);
        },
        noAnswer);
}

NameLook LookOnStorage(const QString& path, FolderWalk walk, const QString& noAnswer) {
    return Run<NameLook>([=] { return platform::LookAtName(path, walk); }, noAnswer);
}

bool RemoveEmptyOnStorage(const QString& path, FolderWalk walk, const FileFacts& folder,
                          const QString& noAnswer) {
    return Run<bool>([=] { return platform::RemoveEmptyOwnFile(path, walk, folder); }, noAnswer);
}

FileWrite CreateOnStorage(const QString& path, FolderWalk walk, const FileFacts& folder,
                          const QByteArray& bytes, const QString& noAnswer) {
    return Run<FileWrite>([=] { return platform::CreateNewFile(path, walk, folder, bytes); },
                          noAnswer);
}

FileWrite WriteInPlaceOnStorage(const QString& path, FolderWalk walk, const FileFacts& read,
                                const QByteArray& expected, qint64 offset, const QByteArray& bytes,
                                const QString& noAnswer) {
    return Run<FileWrite>(
        [=] { return platform::WriteInPlace(path, walk, read, expected, offset, bytes); },
        noAnswer);
}
