#pragma once

#include <QByteArray>

namespace platform {

// Writes all of `bytes` to `fd` from where it stands (a file, a pipe), again after a signal and
// after a short write; false when a write fails or writes nothing.
bool WriteAll(int fd, const QByteArray& bytes);

}  // namespace platform
