#include "tools/password_prompt.h"

#include "platform/runtime_error.h"
#include "tools/password_prompt_common.h"

#include <windows.h>

#include <cstdio>
#include <iostream>

namespace {

// Turns console echo off for its lifetime.
class EchoOff {
  public:
    EchoOff() : input_(GetStdHandle(STD_INPUT_HANDLE)), active_(GetConsoleMode(input_, &saved_)) {
        if (active_) {
            SetConsoleMode(input_, saved_ & ~DWORD(ENABLE_ECHO_INPUT));
        }
    }
    ~EchoOff() {
        if (active_) {
            SetConsoleMode(input_, saved_);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    HANDLE input_;
    DWORD saved_ = 0;
    bool active_;
};

}  // namespace

bool StdinIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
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
