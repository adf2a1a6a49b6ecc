#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

// Breaks a message into lines no wider than `maxWidth` (as `width` measures them), where a
// reader expects a break: at the message's own line breaks, after a space and after full-width
// punctuation. Chinese has no spaces, so a clause between punctuation marks stays on one line
// and no word is cut. A part that is too long for a line on its own, such as a long path, is
// broken after its separators ('/' or '\'), and only what is still too long after that is cut
// between characters. Latin words, hyphenated ones such as "xdg-open" included, stay whole.
QStringList BreakMessageLines(const QString& text, const std::function<int(const QString&)>& width,
                              int maxWidth);

}  // namespace platform
