#pragma once

#include <QString>

namespace platform {

// The text without leading and trailing spaces (U+0020 only; tabs and other blanks stay).
QString Trim(const QString& text);

}  // namespace platform
