#pragma once

#include <QString>

namespace platform {

// The mark of the one running copy, held for the whole run. The operating system drops it when
// the process ends, however it ends, so a crashed copy never blocks the next start, and of copies
// started at the same instant exactly one gets it. (A lock file that must be found stale and
// removed by the next start lets two copies or none win such a race.)
class SingleCopyLock {
  public:
    SingleCopyLock() = default;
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
    qintptr handle_ = -1;
};

}  // namespace platform
