#include "unreadable_file.h"

#include <QFile>

#include <unistd.h>

struct UnreadableFile::Hold {
    QString path;
};

UnreadableFile::UnreadableFile(const QString& path) : hold_(std::make_unique<Hold>(Hold{path})) {
    QFile::setPermissions(path, {});
}

UnreadableFile::~UnreadableFile() {
    QFile::setPermissions(hold_->path, QFile::ReadOwner | QFile::WriteOwner);
}

bool UnreadableFile::StopsThisProcess() const {
    return geteuid() != 0;
}

QString UnreadableFile::Cause() {
    return QStringLiteral("没有读取该文件的权限");
}
