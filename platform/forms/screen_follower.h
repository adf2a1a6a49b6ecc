#pragma once

#include <functional>

class QScreen;
class QWidget;

namespace platform {

// Keeps a window of fixed size at that size in logical pixels on every screen it is moved to,
// and calls `moved` with the new screen after. Qt hands a fixed size to the window system in the
// device pixels of the screen the window is on, once: moved to a screen of another scale, the
// window would keep its device size and crop or pad its face. Call it once the native window
// exists (from showEvent); later calls change nothing.
void FollowScreens(QWidget& window, std::function<void(QScreen&)> moved = {});

}  // namespace platform
