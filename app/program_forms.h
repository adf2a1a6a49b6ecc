#pragma once

class AccessCheck;

namespace platform {
class Forms;
}

// Tells the default-instance table how to create each window of the program. The access check
// holds StoredPassword, which the main window writes and the login reads.
void RegisterProgramForms(platform::Forms& forms, AccessCheck& access);
