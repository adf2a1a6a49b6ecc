#pragma once

#include "platform/forms/form.h"

// The hardware notice's design table.
const platform::FormDesign& typechDesign();
