#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <atomic>
#include <cerrno>

#include "platform/core/runtime_error.h"
#include "platform/os/single_copy.h"

namespace platform {

namespace {

// The descriptor of the mark this process holds, for the fatal-signal handler; -1 when none.
std::atomic<int> heldMark{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

// The signals whose default action dumps core. The kernel's core dump first waits for every
// thread of the process, and one waiting in the kernel for storage that does not answer keeps it
// waiting, with the process's descriptors open, until the storage answers.
constexpr int kCoreSignals[] = {SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                SIGFPE,  SIGSEGV, SIGSYS,  SIGXCPU, SIGXFSZ};

// Async-signal-safe: lets go of the mark, and of every other descriptor the threads share (the
// display connection: the windows go at once too), then raises the signal again. SA_RESETHAND
// has put back the default action, which ends the process once the handler returns, with its core
// dump. A thread waiting on stalled storage has a descriptor table of its own and keeps it.
extern "C" void LetGoOfTheMark(int signal) {
    const int fd = heldMark.exchange(-1);
    if (fd >= 0)
        ::close(fd);
    ::close_range(3, ~0U, 0);
    ::raise(signal);
}

void LetGoOnFatalSignals() {
    struct sigaction action {};
    action.sa_handler = LetGoOfTheMark;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : kCoreSignals) {
        struct sigaction before {};
        // A handler someone else set stays theirs.
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_DFL)
            ::sigaction(signal, &action, nullptr);
    }
}

// A folder that only this user can reach: owned by them, no access for anyone else, not a link.
bool IsPrivateFolder(const QByteArray& path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// One place per user, whatever the environment says: the session's runtime folder that the system
// keeps for the user's uid (/run/user/<uid>), and without one (no session: cron, a login that
// made none) a folder of this user's own in the machine's temporary folder, named by uid; never
// $TMPDIR, which differs between su, sudo and a desktop session. $XDG_RUNTIME_DIR counts only
// where it names another folder of the user's alone, set so on purpose (as each test does).
// Never a place that others can write to: there another user could hold the mark, or plant a link
// where it is made. Empty when no such folder can be made. When that name is taken by a folder
// that is not this user's alone, another user may have made it first to hold the mark there or
// to keep it from being seen: the program does not run then, so that two copies can never run;
// the teacher is told which folder to remove.
QByteArray PrivateFolder(const MarkFolders& folders, const QString& name) {
    const QByteArray uid = QByteArray::number(::geteuid());
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray session = folders.userRuntime + '/' + uid;
    if (runtime.startsWith('/') && IsPrivateFolder(runtime))
        return runtime;
    if (IsPrivateFolder(session))
        return session;
    const QByteArray own = folders.temporary + '/' + QFile::encodeName(name) + '-' + uid;
    if (::mkdir(own.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    if (!IsPrivateFolder(own)) {
        throw RuntimeError(QStringLiteral("无法确定程序是否已在运行：运行标记的文件夹 %1 "
                                          "是其他用户的、其他用户可以写的，或是一个符号连接。"
                                          "请管理员删除这个文件夹后再启动程序。")
                               .arg(QFile::decodeName(own)));
    }
    return own;
}

}  // namespace

SingleCopyLock::~SingleCopyLock() {
    if (handle_ < 0)
        return;
    int expected = static_cast<int>(handle_);
    heldMark.compare_exchange_strong(expected, -1);
    ::close(static_cast<int>(handle_));
}

bool SingleCopyLock::Acquire(const QString& name) {
    const QByteArray folder = PrivateFolder(folders_, name);
    if (folder.isEmpty())
        return true;
    const QByteArray path = folder + '/' + QFile::encodeName(name) + ".lock";
    const int fd =
        ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool heldElsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return !heldElsewhere;
    }
    handle_ = fd;
    int none = -1;
    if (heldMark.compare_exchange_strong(none, fd))
        LetGoOnFatalSignals();
    return true;
}

}  // namespace platform
