#include "app/main_window.h"

#include "app/main_window_design.h"
#include "app/vendor.h"
#include "platform/dispatch.h"
#include "platform/forms.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/pictures.h"
#include "platform/runtime.h"
#include "platform/window_drag.h"

using platform::OnEvent;

Form1::Form1() : Form(Form1Design()), Label7_(control<platform::Label>("Label7")) {
    setWindowIcon(platform::ProgramIcon());
    OnEvent(control<platform::Image>("Image1"), &platform::Image::Click, this,
            &Form1::Image1_Click);
    OnEvent(control<platform::Label>("Label8"), &platform::Label::Click, this,
            &Form1::Label8_Click);
    OnEvent(control<platform::Label>("Label_url"), &platform::Label::Click, this,
            &Form1::Label_url_Click);
    OnEvent(Label7_, &platform::Label::MouseDown, this, &Form1::Label7_MouseDown);
}

// Only one copy of the program runs: a second one says so and ends before it is ever shown.
void Form1::Form_Load() {
    if (platform::runtime().PrevInstance()) {
        platform::runtime().MsgBox(QStringLiteral("程序已在运行！"));
        platform::forms().Unload(*this);
    }
}

void Form1::Image1_Click() {}

void Form1::Label8_Click() {
    Image1_Click();
}

void Form1::Label_url_Click() {
    platform::runtime().Shell(QLatin1String(app::kBrowserCommand) +
                              QLatin1String(app::kProductPage));
}

void Form1::Label7_MouseDown() {
    platform::MoveWindowWithMouse(*Label7_);
}
