#include "settings/hardware_window.h"

#include <QString>
#include <utility>

#include "platform/controls/image.h"
#include "platform/controls/label.h"
#include "platform/controls/option_button.h"
#include "platform/forms/dispatch.h"
#include "platform/forms/forms.h"
#include "platform/forms/late_binding.h"
#include "platform/forms/runtime.h"
#include "settings/hardware_window_design.h"

using platform::OnEvent;
using platform::OptionButton;

typech1::typech1(RestoreMainWindow restoreMainWindow)
    : Form(typech1Design()), restoreMainWindow_(std::move(restoreMainWindow)) {
    OnEvent(control<OptionButton>("Option1"), &OptionButton::Click, this, &typech1::Option1_Click);
    OnEvent(control<OptionButton>("Option2"), &OptionButton::Click, this, &typech1::Option2_Click);
    OnEvent(control<OptionButton>("Option3"), &OptionButton::Click, this, &typech1::Option3_Click);
    OnEvent(control<OptionButton>("Option4"), &OptionButton::Click, this, &typech1::Option4_Click);
    OnEvent(control<platform::Image>("Image1"), &platform::Image::Click, this,
            &typech1::Image1_Click);
    OnEvent(control<platform::Label>("Label1"), &platform::Label::Click, this,
            &typech1::Label1_Click);
    OnEvent(control<platform::Image>("Image2"), &platform::Image::Click, this,
            &typech1::Image2_Click);
    OnEvent(control<platform::Label>("Label2"), &platform::Label::Click, this,
            &typech1::Label2_Click);
}

void typech1::Form_Load() {
    control<platform::Label>("Label1")->setText(QStringLiteral("确定"));
    control<platform::Label>("Label2")->setText(QStringLiteral("取消"));
    control<platform::Label>("Label3")->setText(QStringLiteral("硬件设置"));
    platform::SetDefaultProperty(*control<OptionButton>("Option1"), true);
}

void typech1::Option1_Click() {
    SelectedModel = 0;
}

void typech1::Option2_Click() {
    SelectedModel = 1;
}

void typech1::Option3_Click() {
    SelectedModel = 2;
}

void typech1::Option4_Click() {
    SelectedModel = 3;
}

// Every model is confirmed alike; nothing is written or kept.
void typech1::Image1_Click() {
    platform::runtime().MsgBox(QStringLiteral("型号设置成功"), QStringLiteral("硬件设置"));
    platform::forms().Unload(*this);
    restoreMainWindow_();
}

void typech1::Label1_Click() {
    Image1_Click();
}

void typech1::Image2_Click() {
    platform::forms().Unload(*this);
    restoreMainWindow_();
}

void typech1::Label2_Click() {
    Image2_Click();
}
