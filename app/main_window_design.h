#pragma once

#include "platform/forms/form.h"

// The main window's design table.
const platform::FormDesign& Form1Design();
