#pragma once

#include <QFont>

#include "platform/look/design.h"

namespace platform {

// Makes the embedded Sans face known to Qt and the application font's fallback: called before
// the first window. The other embedded faces follow when a design first names them.
void RegisterEmbeddedFonts();

// The designer's face first, then the embedded face of the same style for what it lacks
// (the Chinese characters on a machine without the Windows faces).
QFont DesignFont(const FontDesign& design, const QFont& base);

}  // namespace platform
