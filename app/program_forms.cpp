#include "app/program_forms.h"

#include "app/main_window.h"
#include "app/notice_window.h"
#include "platform/forms/forms.h"
#include "settings/hardware_window.h"
#include "settings/login_window.h"

void RegisterProgramForms(platform::Forms& forms, AccessCheck& access) {
    forms.Register(QStringLiteral("Form1"), [&access] { return new Form1(access); });
    forms.Register(QStringLiteral("typech"), [] { return new typech; });
    forms.Register(QStringLiteral("Form2"), [&access] { return new Form2(access); });
    forms.Register(QStringLiteral("typech1"), [] { return new typech1; });
}
