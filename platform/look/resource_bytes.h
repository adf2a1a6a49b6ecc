#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The bytes of a compiled-in resource. One stored uncompressed is read where it lies, without
// a copy: the program's file pages serve it and only the parts read are ever loaded. A
// compressed one is unpacked into a new array. Empty when there is no such resource.
QByteArray ResourceBytes(const QString& path);

}  // namespace platform
