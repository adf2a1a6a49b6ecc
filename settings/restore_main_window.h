#pragma once

#include <functional>

// Brings the main window back after a settings window closes. The program passes it in, so that
// the settings windows need not know which window that is.
using RestoreMainWindow = std::function<void()>;
