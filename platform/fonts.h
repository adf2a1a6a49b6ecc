#pragma once

#include <QFont>

#include "platform/design.h"

namespace platform {

// Makes the embedded faces known to Qt. Called once, before the first window.
void RegisterEmbeddedFonts();

// The designer's face first, then the embedded face of the same style for what it lacks
// (the Chinese characters on a machine without the Windows faces).
QFont DesignFont(const FontDesign& design, const QFont& base);

}  // namespace platform
