#pragma once

// WindowState = 0 of the main window Form1. A main window the teacher has already closed stays
// closed: no hidden one is created, and the program ends with its last window as usual.
void RestoreMainWindow();
