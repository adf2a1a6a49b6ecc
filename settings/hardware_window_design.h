#pragma once

#include "platform/forms/form.h"

// The hardware settings window's design table.
const platform::FormDesign& typech1Design();
