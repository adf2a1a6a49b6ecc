#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// A command line for a message, safe to paste into the shell of the system whatever its words
// hold (a folder named `a';touch x;'b` or `$(…)` runs nothing): on POSIX systems for sh, each
// word that holds more than letters, digits and `/._-+,:@%` in single quotes; on Windows for cmd,
// such words in double quotes, unless one holds what cmd or PowerShell expands there (`%`, `$`,
// a backquote): then for PowerShell, every word in single quotes after its call operator `&`.
QString PastableCommand(const QStringList& words);

}  // namespace platform
