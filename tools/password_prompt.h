#pragma once

#include <QByteArray>
#include <QString>

// Reads one password line: from the terminal with echo off after showing `prompt`, or as the
// first line of standard input when that is not a terminal. The line ending is not part of
// it. Throws platform::RuntimeError when no line can be read.
QByteArray ReadPasswordLine(const QString& prompt);

// True when standard input is an interactive terminal.
bool StdinIsTerminal();
