#pragma once

#include <QString>

namespace platform {

// Posts the keys of a key string ("{Home}+{End}": Home, then Shift+End) to the control that has
// the focus, without waiting for them. + holds Shift, ^ Ctrl and % Alt for the next key.
// Throws RuntimeError for a key string it cannot read.
void PostKeys(const QString& keys);

}  // namespace platform
