#pragma once

#include "settings/settings_record.h"

#include <QString>
#include <QtGlobal>

// The scrambler of the stored passwords. The writer of the settings file uses the same values.
inline constexpr qint16 CodeAddend = 1234;
inline constexpr double CodeDivisor = 2.0;
inline constexpr double CodeSubtrahend = 37.0;
static_assert(CodeDivisor != 0.0);

// The character one stored code stands for. Throws platform::RuntimeError on overflow or
// when the code gives no character of code page 936.
QString DecodeStoredCode(qint16 code);

// The 32 characters of one stored password, untrimmed: slot 1 selects PasswordCodes1,
// every other slot PasswordCodes0. Throws platform::RuntimeError and returns nothing when
// any code fails.
QString DecodeStoredPassword(const SettingsRecord& record, quint8 slot);
