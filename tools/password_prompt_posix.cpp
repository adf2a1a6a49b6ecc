#include "tools/password_prompt.h"

#include "tools/password_prompt_common.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>

namespace {

// The signals that end the tool while it waits at the prompt (Ctrl+C, Ctrl+\, a closed terminal,
// kill); each puts the terminal back before the tool ends by it.
constexpr std::array kEndingSignals = {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE};

// Read by the signal handler, so plain data set before the handlers are installed.
termios gTerminalBefore{};

void RestoreAndEnd(int signalNumber) {
    tcsetattr(STDIN_FILENO, TCSANOW, &gTerminalBefore);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

}  // namespace

struct EchoOff::Saved {
    termios mode{};
    std::array<struct sigaction, kEndingSignals.size()> handlers{};
};

EchoOff::EchoOff() : saved_(std::make_unique<Saved>()) {
    if (tcgetattr(STDIN_FILENO, &saved_->mode) != 0) {
        saved_.reset();
        return;
    }
    gTerminalBefore = saved_->mode;
    struct sigaction restore {};
    restore.sa_handler = RestoreAndEnd;
    sigemptyset(&restore.sa_mask);
    for (size_t i = 0; i < kEndingSignals.size(); ++i) {
        sigaction(kEndingSignals[i], &restore, &saved_->handlers[i]);
    }
    termios quiet = saved_->mode;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
}

EchoOff::~EchoOff() {
    if (saved_) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_->mode);
        for (size_t i = 0; i < kEndingSignals.size(); ++i) {
            sigaction(kEndingSignals[i], &saved_->handlers[i], nullptr);
        }
    }
}

bool StdinIsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}
