#include "platform/core/file_failure.h"

namespace platform {

QString CauseWords(const FileFailure& failure) {
    switch (failure.cause) {
        case FileCause::NoSpace:
            return QStringLiteral("磁盘空间不足");
        case FileCause::NoPermission:
            return QStringLiteral("没有权限");
        case FileCause::InUse:
            return QStringLiteral("文件正被其他程序使用");
        case FileCause::NoAnswer:
            return QStringLiteral("存储设备没有响应");
        case FileCause::MayPass:
            return QStringLiteral("存储设备读写出错，可能只是暂时的");
        case FileCause::ReadOnly:
            return QStringLiteral("文件所在的文件系统是只读的");
        case FileCause::NoLocks:
            return QStringLiteral("文件所在的文件系统（常见于网络共享）不支持给文件加锁");
        case FileCause::Other:
            break;
    }
    // The system's words end with a full stop of their own, which the message brings already.
    QString words = failure.systemWords.trimmed();
    while (words.endsWith(u'。') || words.endsWith(u'.'))
        words.chop(1);
    return words.isEmpty() ? QStringLiteral("未知的错误") : words;
}

QString NoAnswerWords(int seconds) {
    return QStringLiteral("存储设备在 %1 秒内没有响应").arg(seconds);
}

}  // namespace platform
