#pragma once

#include "platform/forms/form.h"

// The settings login window's design table.
const platform::FormDesign& Form2Design();
