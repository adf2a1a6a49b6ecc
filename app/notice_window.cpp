#include "app/notice_window.h"

#include <QString>

#include "app/notice_window_design.h"
#include "app/vendor.h"
#include "platform/controls/image.h"
#include "platform/controls/label.h"
#include "platform/forms/dispatch.h"
#include "platform/forms/forms.h"
#include "platform/forms/runtime.h"

using platform::OnEvent;

typech::typech() : Form(typechDesign()) {
    OnEvent(control<platform::Image>("Image1"), &platform::Image::Click, this,
            &typech::Image1_Click);
    OnEvent(control<platform::Label>("Label1"), &platform::Label::Click, this,
            &typech::Label1_Click);
    OnEvent(control<platform::Label>("Label2"), &platform::Label::Click, this,
            &typech::Label2_Click);
    OnEvent(control<platform::Image>("Image2"), &platform::Image::Click, this,
            &typech::Image2_Click);
}

// The vendor's site, as written in the hidden label; the notice stays open.
void typech::Image1_Click() {
    platform::runtime().Shell(QLatin1String(app::kBrowserCommand) +
                              control<platform::Label>("Label_url")->text());
}

void typech::Label1_Click() {
    Image1_Click();
}

void typech::Label2_Click() {
    platform::forms().Unload(*this);
}

// The rim of the "取消" plate closes the notice like its caption, as on the other windows.
void typech::Image2_Click() {
    Label2_Click();
}
