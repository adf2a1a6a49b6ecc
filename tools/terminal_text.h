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

// The file name given on the command line, as the tool opens it: `decoded` as Qt decoded the
// argument `given`. Throws platform::RuntimeError when that is not the name given (on Linux a
// name that is not UTF-8, Qt's encoding of file names, such as a GB18030 folder's), so that
// nothing is read or written under another name.
QString GivenFileName(const char* given, const QString& decoded);
