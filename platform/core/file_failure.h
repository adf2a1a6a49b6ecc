#pragma once

#include <QString>

namespace platform {

// Why reading or writing a file failed, as far as it tells people what to do about it.
enum class FileCause {
    Other,         // only the system's own words say
    NoSpace,       // the disk or the user's quota is full
    NoPermission,  // the account may not do it
    InUse,         // another program holds the file (open without sharing, or locked)
    NoAnswer,      // the storage did not answer in time
    MayPass,       // a fault of the storage or the system that may pass: trying again can help
    ReadOnly,      // the file system is mounted read-only (or the medium is write-protected)
    NoLocks,       // the file system (often a network share) cannot lock files
};

struct FileFailure {
    FileCause cause = FileCause::Other;
    QString systemWords;  // the system's own words, used for FileCause::Other
};

// The cause of a failure as words inside a Chinese message, without a closing full stop: the
// common causes in Chinese, any other in the system's own words.
QString CauseWords(const FileFailure& failure);

// The cause when the storage gave no answer within `seconds`.
QString NoAnswerWords(int seconds);

}  // namespace platform
