#include "settings/restore_main_window.h"

#include "platform/forms/form.h"
#include "platform/forms/forms.h"

void RestoreMainWindow() {
    platform::Forms& forms = platform::forms();
    if (platform::Form* form1 = forms.Loaded(QStringLiteral("Form1")))
        forms.SetWindowState(*form1, platform::WindowState::Normal);
}
