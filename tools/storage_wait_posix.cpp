#include "tools/storage_wait.h"

#include "platform/core/runtime_error.h"
#include "platform/core/write_all_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

// A thread waiting on stalled storage cannot be ended, and the process waits for all of its
// threads: only a process of its own lets the tool end while the storage keeps the step.
[[noreturn]] void RunInChild(const std::function<QByteArray()>& step, int answerEnd, pid_t tool) {
    // Gone with the tool: a step the administrator cut off with Ctrl+C does not finish later.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != tool)
        ::_exit(1);
    // The terminal and the tool's pipes stay the tool's: its output ends when it does.
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int standard = 0; standard <= 2 && nothing >= 0; ++standard)
        ::dup2(nothing, standard);
    ::_exit(platform::WriteAll(answerEnd, step()) ? 0 : 1);
}

}  // namespace

std::optional<QByteArray> RunOnStorage(const std::function<QByteArray()>& step,
                                       std::chrono::seconds deadline) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return step();
    const pid_t tool = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return step();
    }
    if (child == 0) {
        ::close(ends[0]);
        RunInChild(step, ends[1], tool);
    }
    ::close(ends[1]);
    const auto end = std::chrono::steady_clock::now() + deadline;
    QByteArray answer;
    bool ended = false;
    while (!ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd waiting{ends[0], POLLIN, 0};
        const int ready = left.count() > 0 ? ::poll(&waiting, 1, int(left.count())) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            ::close(ends[0]);
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, WNOHANG);
            return std::nullopt;
        }
        char chunk[65536];
        const ssize_t got = ::read(ends[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            ended = true;
        else
            answer.append(chunk, got);
    }
    ::close(ends[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw platform::RuntimeError(QStringLiteral("读写设置文件的步骤意外中止，未能完成。"));
    return answer;
}
