#pragma once

namespace platform {

// Lets a window the program shows take the keyboard even when the program is not in front: the
// login shows just after the main window was minimised, which hands the foreground to whatever
// window was below it. Call once the QApplication exists.
void LetShownWindowsTakeTheKeyboard();

}  // namespace platform
