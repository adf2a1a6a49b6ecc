#include "app/program_forms.h"

#include "app/main_window.h"
#include "app/notice_window.h"
#include "platform/forms.h"

void RegisterProgramForms(platform::Forms& forms) {
    forms.Register(QStringLiteral("Form1"), [] { return new Form1; });
    forms.Register(QStringLiteral("typech"), [] { return new typech; });
}
