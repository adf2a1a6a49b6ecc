#pragma once

#include <QByteArray>
#include <QString>

// Shared by the per-OS converters of code page 936: the range check and the byte form of a
// code, and the error both report.
namespace platform::codepage936 {

// The code page bytes for a code outside 0..127; throws RuntimeError outside -32768..65535.
QByteArray BytesOf(int code);

// The error for bytes the code page cannot turn into exactly one character.
[[noreturn]] void ThrowNotACharacter(int code, const QByteArray& bytes);

}  // namespace platform::codepage936
