#pragma once

class QWidget;

namespace platform {

// Keeps a top-level window off the taskbar. The window manager forgets it when the window is
// withdrawn, so it is called before every show.
void HideFromTaskbar(QWidget& window);

}  // namespace platform
