#include "tools/password_prompt.h"

#include "tools/password_prompt_common.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace {

// Signals whose default is to do nothing, and the two that cannot be caught; the stopping ones and
// SIGCONT get handlers of their own. Every other signal ends the tool by default.
bool EndsTheTool(int signalNumber) {
    switch (signalNumber) {
        case SIGKILL:
        case SIGSTOP:
        case SIGCHLD:
        case SIGURG:
        case SIGWINCH:
        case SIGCONT:
        case SIGTSTP:
        case SIGTTIN:
        case SIGTTOU:
            return false;
        default:
            return true;
    }
}

bool StopsTheTool(int signalNumber) {
    return signalNumber == SIGTSTP || signalNumber == SIGTTIN || signalNumber == SIGTTOU;
}

// Read by the signal handlers, so plain data set before the handlers are installed.
termios gTerminalBefore{};
termios gTerminalQuiet{};
struct sigaction gStopAction {};

void RestoreAndEnd(int signalNumber) {
    tcsetattr(STDIN_FILENO, TCSANOW, &gTerminalBefore);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);  // delivered once the handler returns: the tool ends by it
}

// Ctrl+Z or a read in the background: the terminal goes back to the shell with its echo, and the
// echo goes off again when the tool is continued.
void RestoreAndStop(int signalNumber) {
    const int savedErrno = errno;
    tcsetattr(STDIN_FILENO, TCSANOW, &gTerminalBefore);
    signal(signalNumber, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signalNumber);  // stops here until continued
    sigaction(signalNumber, &gStopAction, nullptr);
    errno = savedErrno;
}

// Continued (after Ctrl+Z, or after SIGSTOP, which cannot be caught) while the prompt waits: the
// shell has had the terminal meanwhile and may have turned the echo back on.
void QuietAgain(int) {
    const int savedErrno = errno;
    if (tcgetpgrp(STDIN_FILENO) == getpgrp())
        tcsetattr(STDIN_FILENO, TCSANOW, &gTerminalQuiet);
    errno = savedErrno;
}

}  // namespace

struct EchoOff::Saved {
    termios mode{};
    std::array<struct sigaction, NSIG> handlers{};
    std::array<bool, NSIG> replaced{};
    sigset_t handled{};
};

EchoOff::EchoOff() : saved_(std::make_unique<Saved>()) {
    if (tcgetattr(STDIN_FILENO, &saved_->mode) != 0) {
        saved_.reset();
        return;
    }
    gTerminalBefore = saved_->mode;
    gTerminalQuiet = saved_->mode;
    gTerminalQuiet.c_lflag &= ~tcflag_t(ECHO);

    // The handlers never run into each other, and a terminal change made by a handler in the
    // background does not stop the tool (SIGTTOU held).
    sigset_t mask;
    sigemptyset(&mask);
    sigemptyset(&saved_->handled);
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        if (EndsTheTool(signalNumber) || StopsTheTool(signalNumber) || signalNumber == SIGCONT)
            sigaddset(&mask, signalNumber);
    }
    struct sigaction ending {};
    ending.sa_handler = RestoreAndEnd;
    ending.sa_mask = mask;
    // The read at the prompt goes on after a stop and a continue.
    gStopAction.sa_handler = RestoreAndStop;
    gStopAction.sa_mask = mask;
    gStopAction.sa_flags = SA_RESTART;
    struct sigaction continued {};
    continued.sa_handler = QuietAgain;
    continued.sa_mask = mask;
    continued.sa_flags = SA_RESTART;
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        const struct sigaction* action = StopsTheTool(signalNumber)  ? &gStopAction
                                         : signalNumber == SIGCONT   ? &continued
                                         : EndsTheTool(signalNumber) ? &ending
                                                                     : nullptr;
        struct sigaction before {};
        // A signal the tool was told to ignore (nohup) stays ignored; the C library's own
        // signals cannot be changed.
        if (action == nullptr || sigaction(signalNumber, nullptr, &before) != 0 ||
            before.sa_handler == SIG_IGN || sigaction(signalNumber, action, nullptr) != 0) {
            continue;
        }
        saved_->handlers[size_t(signalNumber)] = before;
        saved_->replaced[size_t(signalNumber)] = true;
        sigaddset(&saved_->handled, signalNumber);
    }
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &gTerminalQuiet);
}

EchoOff::~EchoOff() {
    if (!saved_)
        return;
    // No handler may run between the two steps: one would turn the echo off again, or end the
    // tool before the echo is back.
    sigset_t before;
    sigprocmask(SIG_BLOCK, &saved_->handled, &before);
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        if (saved_->replaced[size_t(signalNumber)])
            sigaction(signalNumber, &saved_->handlers[size_t(signalNumber)], nullptr);
    }
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_->mode);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

bool StdinIsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}
