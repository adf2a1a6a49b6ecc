#include "tools/password_prompt.h"

#include "tools/password_prompt_common.h"

#include <termios.h>
#include <unistd.h>

struct EchoOff::Saved {
    termios mode{};
};

EchoOff::EchoOff() : saved_(std::make_unique<Saved>()) {
    if (tcgetattr(STDIN_FILENO, &saved_->mode) != 0) {
        saved_.reset();
        return;
    }
    termios quiet = saved_->mode;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
}

EchoOff::~EchoOff() {
    if (saved_) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_->mode);
    }
}

bool StdinIsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}
