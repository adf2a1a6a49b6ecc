#pragma once

#include <QByteArray>
#include <QString>

#include <utility>

namespace platform {

// Linux: where the mark's folder is chosen from. Fixed, so that no variable of the environment
// (TMPDIR, a runtime folder missing under su or sudo) gives two copies of one user two marks;
// the tests give folders of their own.
struct MarkFolders {
    QByteArray userRuntime = "/run/user";  // holds the session's folder of each user, by uid
    QByteArray temporary = "/tmp";
};

// The mark of the one running copy, held for the whole run. The operating system drops it when
// the process ends, however it ends, so a crashed copy never blocks the next start, and of copies
// started at the same instant exactly one gets it. (A lock file that must be found stale and
// removed by the next start lets two copies or none win such a race.) On Linux a fatal signal
// (a crash, SIGQUIT, SIGABRT) lets go of it at once, before the core dump waits for the program's
// other threads: one hanging in a read of stalled storage would hold it until the storage answers.
class SingleCopyLock {
  public:
    explicit SingleCopyLock(MarkFolders folders = {}) : folders_(std::move(folders)) {}
    SingleCopyLock(const SingleCopyLock&) = delete;
    SingleCopyLock& operator=(const SingleCopyLock&) = delete;
    ~SingleCopyLock();

    // False only when another copy holds it. When the mark cannot be made at all, the program
    // runs: a broken runtime folder must not keep the teacher out. Throws RuntimeError when the
    // mark's place exists but is not this user's alone (Linux without a runtime folder: the
    // folder in the temporary folder is another user's, open to others or a link): whether a
    // copy runs cannot be known there, and running anyway could let two copies run.
    bool Acquire(const QString& name);

  private:
    MarkFolders folders_;
    qintptr handle_ = -1;
};

}  // namespace platform
