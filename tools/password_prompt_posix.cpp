#include "tools/password_prompt.h"

#include "platform/runtime_error.h"
#include "tools/password_prompt_common.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace {

// Turns terminal echo off for its lifetime.
class EchoOff {
  public:
    EchoOff() : active_(tcgetattr(STDIN_FILENO, &saved_) == 0) {
        if (active_) {
            termios quiet = saved_;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
    }
    ~EchoOff() {
        if (active_) {
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    termios saved_{};
    bool active_;
};

}  // namespace

bool StdinIsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

QByteArray ReadPasswordLine(const QString& prompt) {
    QByteArray line;
    bool read = false;
    if (StdinIsTerminal()) {
        std::fputs(prompt.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        {
            const EchoOff echoOff;
            read = ReadLineBytes(std::cin, line);
        }
        std::fputs("\n", stderr);
    } else {
        read = ReadLineBytes(std::cin, line);
    }
    if (!read) {
        throw platform::RuntimeError(QStringLiteral("没有读到密码。"));
    }
    return line;
}
