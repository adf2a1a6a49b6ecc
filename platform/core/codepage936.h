#pragma once

#include <QString>

namespace platform {

// The character whose code is `code` in code page 936, the ANSI code page of the teaching
// system's settings file. 0..127 is ASCII; any other code from -32768 to 65535 is taken
// modulo 65536 and read as one byte (up to 255) or two bytes, high byte first.
// Throws RuntimeError for a code outside that range or bytes that are not exactly one
// character of the code page; never returns a replacement character or empty text.
QString Chr(int code);

}  // namespace platform
