#pragma once

#include <QColor>

namespace platform {

// A colour value of the design: 0x00BBGGRR, or 0x800000nn for the system colour nn
// in the standard colour scheme.
QColor OleColor(quint32 value);

}  // namespace platform
