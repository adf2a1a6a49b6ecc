#pragma once

#include "platform/form.h"

// The hardware notice's design table.
const platform::FormDesign& typechDesign();
