#pragma once

#include <QByteArray>
#include <QString>

// The tool's side of the terminal: what it prints and what is typed or piped to it, in the
// encoding of the user's locale (on Windows the console's code page).

// Throws platform::RuntimeError when `bytes` are not text in that encoding.
QString FromTerminal(const QByteArray& bytes);

// Characters the encoding cannot show become "?".
QByteArray ToTerminal(const QString& text);

// The encoding's name, for messages.
QString TerminalEncodingName();
