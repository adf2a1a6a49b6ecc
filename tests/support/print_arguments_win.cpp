// Stands in for a program that a pasted command line starts: writes each argument it was given,
// as UTF-8, followed by "|", to standard output.
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t* argv[]) {
    std::wstring words;
    for (int i = 1; i < argc; ++i)
        words += std::wstring(argv[i]) + L"|";
    std::string bytes(words.size() * 4, '\0');
    bytes.resize(WideCharToMultiByte(CP_UTF8, 0, words.data(), int(words.size()), bytes.data(),
                                     int(bytes.size()), nullptr, nullptr));
    DWORD written = 0;
    return WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), DWORD(bytes.size()), &written,
                     nullptr) &&
                   written == bytes.size()
               ? 0
               : 1;
}
