/*
 * Starts a program for the probe with posix_spawnp, sending its standard output and error to
 * /dev/null. While it runs, its peak memory and CPU time are read from /proc by its pid.
 * WaitForExit reaps it by polling against a NowMs deadline. If it was never seen to end, the
 * destructor kills and reaps it.
 */
#include "child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "program_windows.h"

extern char** environ;

ChildProcess::ChildProcess(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int failed = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        throw std::runtime_error("cannot start " + command.front());
}

ChildProcess::~ChildProcess() {
    if (running_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

std::optional<long> ChildProcess::PeakRssKiB() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string key;
    // Reads the status file word by word; any line whose first word is not VmHWM: is skipped, up
    // to 65536 characters.
    while (status >> key) {
        if (key == "VmHWM:") {
            long kib = 0;
            if (status >> kib)
                return kib;
            return std::nullopt;
        }
        status.ignore(1 << 16, '\n');
    }
    return std::nullopt;
}

// Sums the first schedstat field of every thread under /proc/<pid>/task, e.g. 2500000 ns plus
// 1500000 ns gives 4.0 ms. A thread whose file cannot be read adds nothing; a task folder that
// cannot be listed gives nullopt.
std::optional<double> ChildProcess::CpuMs() const {
    std::error_code error;
    double total = 0;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/task", error)) {
        // The first field of schedstat: nanoseconds spent running on a CPU.
        std::ifstream schedstat(task.path() / "schedstat");
        double nanoseconds = 0;
        if (schedstat >> nanoseconds)
            total += nanoseconds / 1e6;
    }
    if (error)
        return std::nullopt;
    return total;
}

bool ChildProcess::WaitForExit(double deadline) {
    while (running_) {
        const pid_t ended = waitpid(pid_, nullptr, WNOHANG);
        // A failing waitpid, e.g. for a child that was already reaped, also counts as ended, so
        // the loop cannot spin until the deadline.
        if (ended == pid_ || ended < 0) {
            running_ = false;
            break;
        }
        if (NowMs() > deadline)
            return false;
        // Checks every 2 ms.
        usleep(2000);
    }
    return true;
}
