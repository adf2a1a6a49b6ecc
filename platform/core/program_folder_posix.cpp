#include "platform/core/program_folder.h"

#include <unistd.h>
#include <QByteArray>
#include <QFile>

#include "platform/core/runtime_error.h"

namespace platform {

namespace {

// The executable's path as the kernel has it, raw bytes; empty when it cannot be read.
QByteArray ExecutablePath() {
    QByteArray path(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), size_t(path.size()));
        if (length < 0)
            return {};
        if (length < path.size()) {
            path.truncate(qsizetype(length));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

QString ProgramFolder() {
    const QByteArray executable = ExecutablePath();
    const qsizetype slash = executable.lastIndexOf('/');
    if (slash < 0)
        throw RuntimeError(QStringLiteral("无法确定程序所在的文件夹。"));
    const QByteArray folder = executable.left(slash > 0 ? slash : 1);
    const QString name = QFile::decodeName(folder);
    if (QFile::encodeName(name) != folder) {
        throw RuntimeError(QStringLiteral("程序所在文件夹的名称含有不是 UTF-8 文字的字节：%1")
                               .arg(ShownFileName(folder)));
    }
    return name;
}

}  // namespace platform
