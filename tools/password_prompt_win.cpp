#include "tools/password_prompt.h"

#include "tools/password_prompt_common.h"

#include <windows.h>

struct EchoOff::Saved {
    HANDLE input = nullptr;
    DWORD mode = 0;
};

EchoOff::EchoOff() : saved_(std::make_unique<Saved>()) {
    saved_->input = GetStdHandle(STD_INPUT_HANDLE);
    if (!GetConsoleMode(saved_->input, &saved_->mode)) {
        saved_.reset();
        return;
    }
    SetConsoleMode(saved_->input, saved_->mode & ~DWORD(ENABLE_ECHO_INPUT));
}

EchoOff::~EchoOff() {
    if (saved_) {
        SetConsoleMode(saved_->input, saved_->mode);
    }
}

bool StdinIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}
