// Types its first argument into the window that has the keyboard of Windows, as Windows' own
// input methods hand over characters: one Unicode key event each (KEYEVENTF_UNICODE), and the
// Enter key for a line feed. Under Wine, characters typed through the X server outside the
// keyboard layout arrive garbled or not at all, and only where the X focus is.
#include <windows.h>

#include <vector>

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 2)
        return 2;
    std::vector<INPUT> inputs;
    for (const wchar_t* character = argv[1]; *character; ++character) {
        for (const bool up : {false, true}) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            if (*character == L'\n') {
                input.ki.wVk = VK_RETURN;
            } else {
                input.ki.wScan = *character;
                input.ki.dwFlags = KEYEVENTF_UNICODE;
            }
            if (up)
                input.ki.dwFlags |= KEYEVENTF_KEYUP;
            inputs.push_back(input);
        }
    }
    const UINT sent = SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
    return sent == inputs.size() ? 0 : 1;
}
