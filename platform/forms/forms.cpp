#include "platform/forms/forms.h"

#include "platform/core/runtime_error.h"
#include "platform/forms/dispatch.h"
#include "platform/forms/form.h"
#include "platform/forms/placement.h"
#include "platform/forms/runtime.h"
#include "platform/os/taskbar.h"

namespace platform {

namespace {
Forms* current = nullptr;
}

Forms& forms() {
    Q_ASSERT_X(current, "platform::forms", "no default-instance table installed");
    return *current;
}

void setForms(Forms* forms) {
    current = forms;
}

Forms::~Forms() {
    for (const QPointer<Form>& form : std::as_const(loaded_))
        delete form.data();
}

void Forms::Register(const QString& name, Factory factory) {
    factories_.insert(name, std::move(factory));
}

Form* Forms::Instance(const QString& name) {
    if (Form* form = Loaded(name))
        return form;
    const auto factory = factories_.constFind(name);
    if (factory == factories_.cend())
        throw RuntimeError(QStringLiteral("找不到窗口 %1。").arg(name));
    Form* form = (*factory)();
    loaded_.insert(name, form);
    form->Form_Load();
    return Loaded(name);
}

Form* Forms::Loaded(const QString& name) const {
    return loaded_.value(name).data();
}

Form* Forms::Front() const {
    Form* form = front_.data();
    if (!form || Loaded(form->objectName()) != form || !form->isVisible() || form->isMinimized())
        return nullptr;
    return form;
}

void Forms::Show(const QString& name) {
    Form* form = Instance(name);
    if (!form)
        return;
    // A window opens on the screen of the window whose handler opens it: on a projector beside
    // the laptop, beside the window the teacher works at. Shown again for a window on another
    // screen, it moves there, where the teacher is looking.
    const QWidget* owner = HandlerWindow();
    if (!form->isVisible() || (owner && owner != form && !OnScreenOf(*form, *owner)))
        CentreOnScreenOf(*form, owner);
    if (!form->showInTaskbar())
        HideFromTaskbar(*form);
    front_ = form;
    form->show();
    // After show: creating the native window clears the cue.
    cues_.Carry(*form);
    // A window shown again comes to the front where it is, so the teacher sees it.
    form->raise();
    form->activateWindow();
    frontAfterClick_.Shown(*form);
}

void Forms::Unload(Form& form) {
    const QString name = form.objectName();
    if (loaded_.value(name) != &form)
        return;
    loaded_.remove(name);
    form.hide();
    // Input the teacher made before the window went may still be queued for it; a destroyed
    // window takes none, so none of its handlers runs again.
    form.setEnabled(false);
    // The window may be unloading itself from one of its own handlers.
    form.deleteLater();
    if (loaded_.isEmpty())
        runtime().EndProgram();
}

void Forms::SetWindowState(Form& form, WindowState state) {
    if (state == WindowState::Minimized) {
        form.showMinimized();
    } else if (form.isMinimized()) {
        front_ = &form;
        form.showNormal();
        cues_.Carry(form);
        form.activateWindow();
    }
}

}  // namespace platform
