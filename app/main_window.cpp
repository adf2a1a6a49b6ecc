#include "app/main_window.h"

#include <QString>
#include <optional>
#include <variant>

#include "app/main_window_design.h"
#include "app/vendor.h"
#include "platform/controls/busy_wait.h"
#include "platform/controls/image.h"
#include "platform/controls/label.h"
#include "platform/controls/picture_button.h"
#include "platform/controls/window_drag.h"
#include "platform/core/runtime_error.h"
#include "platform/forms/dispatch.h"
#include "platform/forms/forms.h"
#include "platform/forms/runtime.h"
#include "platform/look/pictures.h"
#include "settings/access_check.h"
#include "settings/settings_entry.h"
#include "settings/storage_reads.h"

using platform::OnEvent;

Form1::Form1(AccessCheck& access)
    : Form(Form1Design()), access_(access), Label7_(control<platform::Label>("Label7")) {
    setWindowIcon(platform::ProgramIcon());
    OnEvent(control<platform::Image>("Image1"), &platform::Image::Click, this,
            &Form1::Image1_Click);
    OnEvent(control<platform::Label>("Label8"), &platform::Label::Click, this,
            &Form1::Label8_Click);
    OnEvent(control<platform::Label>("Label_url"), &platform::Label::Click, this,
            &Form1::Label_url_Click);
    OnEvent(Label7_, &platform::Label::MouseDown, this, &Form1::Label7_MouseDown);
    const auto onClick = [this](const char* name, void (Form1::*handler)()) {
        OnEvent(control<platform::PictureButton>(name), &platform::PictureButton::Click, this,
                handler);
    };
    onClick("command_IRS", &Form1::command_IRS_Click);
    onClick("command_FREE", &Form1::command_FREE_Click);
    onClick("command_EXAM", &Form1::command_EXAM_Click);
    onClick("command_EDIT", &Form1::command_EDIT_Click);
    onClick("command_SET", &Form1::command_SET_Click);
    onClick("command_mix", &Form1::command_mix_Click);
    onClick("command_close", &Form1::command_close_Click);
}

// Only one copy of the program runs: a second one says so and ends before it is ever shown. So
// does a copy that cannot know whether another one runs; left to the dispatcher, that failure
// would leave a program without a window that never ends.
void Form1::Form_Load() {
    QString refusal;
    try {
        if (platform::runtime().PrevInstance())
            refusal = QStringLiteral("程序已在运行！");
    } catch (const platform::RuntimeError& failure) {
        refusal = failure.message();
    }
    if (refusal.isEmpty())
        return;
    platform::runtime().MsgBox(refusal);
    platform::forms().Unload(*this);
}

// The settings entry: the main window makes way, the settings file is read anew and the login
// opens. A file that cannot be used, or storage that does not answer in time, is told to the
// teacher, with what the administrator has to do about it; the login then takes only the master
// password.
void Form1::Image1_Click() {
    platform::forms().SetWindowState(*this, platform::WindowState::Minimized);
    QString appPath;
    try {
        appPath = platform::runtime().AppPath();
    } catch (const platform::RuntimeError& failure) {
        RefuseStoredPassword(ProgramFolderRefusal(failure.message()));
        platform::forms().Show(QStringLiteral("Form2"));
        return;
    }
    std::optional<SettingsRecord> record;
    try {
        record = ReadSettingsRecordWithin(appPath);
    } catch (const SettingsReadError& failure) {
        RefuseStoredPassword(ReadRefusal(failure, appPath));
    }
    platform::forms().Show(QStringLiteral("Form2"));
    if (!record)
        return;
    const StoredPasswordOutcome stored = StoredPasswordOf(*record, appPath);
    if (const auto* password = std::get_if<QString>(&stored))
        access_.SetStoredPassword(*password);
    else
        RefuseStoredPassword(std::get<StoredPasswordRefusal>(stored));
}

void Form1::RefuseStoredPassword(const StoredPasswordRefusal& refusal) {
    access_.SetStoredPasswordUnavailable();
    platform::runtime().MsgBox(RefusalMessage(refusal, ReadMasterDigestWithin(access_)),
                               QStringLiteral("硬件设置"));
}

void Form1::Label8_Click() {
    Image1_Click();
}

void Form1::Label_url_Click() {
    platform::runtime().Shell(QLatin1String(app::kBrowserCommand) +
                              QLatin1String(app::kProductPage));
}

void Form1::Label7_MouseDown(Qt::MouseButton button, QPoint globalPosition,
                             const QPointingDevice* device) {
    platform::MoveWindowWithMouse(*Label7_, button, globalPosition, device);
}

void Form1::command_IRS_Click() {
    ShowNoticeAfterWait("command_IRS");
}

void Form1::command_FREE_Click() {
    ShowNoticeAfterWait("command_FREE");
}

void Form1::command_EXAM_Click() {
    ShowNoticeAfterWait("command_EXAM");
}

void Form1::command_EDIT_Click() {
    ShowNoticeAfterWait("command_EDIT");
}

void Form1::command_SET_Click() {
    platform::forms().Show(QStringLiteral("typech"));
}

void Form1::command_mix_Click() {
    platform::forms().SetWindowState(*this, platform::WindowState::Minimized);
}

// The other windows stay open; the program ends with the last of them.
void Form1::command_close_Click() {
    platform::forms().Unload(*this);
}

// The four functions need the hardware: after the wait the notice says none was found.
// The pointer is back before the notice is created.
void Form1::ShowNoticeAfterWait(const char* button) {
    {
        const platform::BusyWait busy(*control<platform::PictureButton>(button));
        platform::runtime().SetMousePointer(this, platform::MousePointer::Hourglass);
        platform::runtime().Sleep(2000);
        platform::runtime().SetMousePointer(this, platform::MousePointer::Default);
    }
    platform::forms().Show(QStringLiteral("typech"));
}
