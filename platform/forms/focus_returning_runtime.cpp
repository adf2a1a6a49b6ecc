#include "platform/forms/focus_returning_runtime.h"

#include <QApplication>
#include <QPointer>

#include "platform/forms/form.h"
#include "platform/forms/forms.h"
#include "platform/forms/set_focus.h"

namespace platform {

namespace {

bool Usable(const Form* form) {
    return form && forms().Loaded(form->objectName()) == form && form->isVisible() &&
           !form->isMinimized();
}

// The active window, or the one just shown that the window manager has yet to activate.
Form* WindowWithTheKeyboard() {
    auto* active = qobject_cast<Form*>(QApplication::activeWindow());
    return Usable(active) ? active : forms().Front();
}

}  // namespace

void FocusReturningRuntime::MsgBox(const QString& prompt, const QString& title) {
    const QPointer<Form> window = WindowWithTheKeyboard();
    inner_.MsgBox(prompt, title);
    if (!Usable(window))
        return;
    QWidget* control = window->focusWidget();
    SetFocus(control ? *control : *window);
}

}  // namespace platform
