#include "app/program_forms.h"

#include <QString>

#include "app/main_window.h"
#include "app/notice_window.h"
#include "platform/forms/form.h"
#include "platform/forms/forms.h"
#include "settings/hardware_window.h"
#include "settings/login_window.h"

void RegisterProgramForms(platform::Forms& forms, AccessCheck& access) {
    // WindowState = 0 of the main window. One the teacher has already closed stays closed: no
    // hidden one is created, and the program ends with its last window as usual.
    const RestoreMainWindow restoreMainWindow = [&forms] {
        if (platform::Form* form1 = forms.Loaded(QStringLiteral("Form1")))
            forms.SetWindowState(*form1, platform::WindowState::Normal);
    };
    forms.Register(QStringLiteral("Form1"), [&access] { return new Form1(access); });
    forms.Register(QStringLiteral("typech"), [] { return new typech; });
    forms.Register(QStringLiteral("Form2"),
                   [&access, restoreMainWindow] { return new Form2(access, restoreMainWindow); });
    forms.Register(QStringLiteral("typech1"),
                   [restoreMainWindow] { return new typech1(restoreMainWindow); });
}
