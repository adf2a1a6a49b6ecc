#pragma once

namespace platform {
class Forms;
}

// Tells the default-instance table how to create each window of the program.
void RegisterProgramForms(platform::Forms& forms);
