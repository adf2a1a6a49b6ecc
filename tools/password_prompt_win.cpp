#include "tools/password_prompt.h"

#include "tools/password_prompt_common.h"

#include <windows.h>

namespace {

// Read by the console's control handler, which runs on a thread of its own; set before the
// handler is installed.
HANDLE gInput = nullptr;
DWORD gModeBefore = 0;

// Ctrl+C, Ctrl+Break or a closed console window end the tool at the prompt: the console, which
// the shell shares, gets its echo back first. Returning FALSE lets the default handler end it.
BOOL WINAPI RestoreBeforeEnding(DWORD) {
    SetConsoleMode(gInput, gModeBefore);
    return FALSE;
}

}  // namespace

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
    gInput = saved_->input;
    gModeBefore = saved_->mode;
    SetConsoleCtrlHandler(RestoreBeforeEnding, TRUE);
    SetConsoleMode(saved_->input, saved_->mode & ~DWORD(ENABLE_ECHO_INPUT));
}

EchoOff::~EchoOff() {
    if (saved_) {
        SetConsoleMode(saved_->input, saved_->mode);
        SetConsoleCtrlHandler(RestoreBeforeEnding, FALSE);
    }
}

bool StdinIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}
