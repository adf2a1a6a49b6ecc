#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>

#include "platform/forms/front_after_click.h"
#include "platform/forms/keyboard_cues.h"
#include "platform/forms/screen_keeper.h"

namespace platform {

class Form;

enum class WindowState { Normal = 0, Minimized = 1 };

// The default instance of each window: created and loaded on first use, the same window until
// it is unloaded. The program ends when the last loaded window is unloaded; the count is ours,
// not Qt's rule of the last visible window.
class Forms {
  public:
    using Factory = std::function<Form*()>;

    Forms() = default;
    Forms(const Forms&) = delete;
    Forms& operator=(const Forms&) = delete;
    ~Forms();

    void Register(const QString& name, Factory factory);

    // The default instance, created and loaded when there is none. Null when its Form_Load
    // unloaded it again.
    Form* Instance(const QString& name);
    // The default instance if it is loaded; never creates one.
    Form* Loaded(const QString& name) const;
    int LoadedCount() const { return loaded_.size(); }
    // The window shown or restored last, while it is loaded, shown and not minimised: the one
    // that should have the keyboard when the window manager has not got round to it yet.
    Form* Front() const;

    // Visible = True: shows the window modeless and returns at once. A window not shown yet opens
    // centred on the screen of the window whose handler runs (HandlerWindow), else the primary; a
    // window shown again stays where it is on that screen and moves there from another.
    void Show(const QString& name);
    void Unload(Form& form);
    void SetWindowState(Form& form, WindowState state);

  private:
    QHash<QString, Factory> factories_;
    QHash<QString, QPointer<Form>> loaded_;
    QPointer<Form> front_;
    KeyboardCues cues_;
    FrontAfterClick frontAfterClick_;
    ScreenKeeper screenKeeper_;
};

// The default-instance table in force. main() and test fixtures install one.
Forms& forms();
void setForms(Forms* forms);

}  // namespace platform
