#pragma once

#include <QByteArrayView>
#include <QString>

namespace platform {

// The folder of the program's executable, without a trailing separator (a root keeps its own).
// Throws RuntimeError when it cannot be found, or when its name cannot be held as text, as a
// name that is not valid in the file-name encoding: a folder read in its place could hold
// another settings file.
QString ProgramFolder();

// A file name's bytes for a message: valid UTF-8 as text, every other byte as \xNN.
QString ShownFileName(QByteArrayView bytes);

}  // namespace platform
