#include "platform/core/program_folder.h"

#include <QCoreApplication>

#include "platform/core/runtime_error.h"

namespace platform {

// Windows names files in UTF-16, which a QString holds whatever it is.
QString ProgramFolder() {
    const QString folder = QCoreApplication::applicationDirPath();
    if (folder.isEmpty())
        throw RuntimeError(QStringLiteral("无法确定程序所在的文件夹。"));
    return folder;
}

}  // namespace platform
