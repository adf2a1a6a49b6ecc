#include "settings/login_window.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <utility>

#include "platform/controls/image.h"
#include "platform/controls/label.h"
#include "platform/forms/dispatch.h"
#include "platform/forms/forms.h"
#include "platform/forms/runtime.h"
#include "platform/forms/set_focus.h"
#include "settings/access_check.h"
#include "settings/login_window_design.h"
#include "settings/storage_reads.h"

using platform::OnEvent;

namespace {
constexpr int vbKeyReturn = 13;
}

Form2::Form2(const AccessCheck& access, RestoreMainWindow restoreMainWindow)
    : Form(Form2Design()),
      access_(access),
      restoreMainWindow_(std::move(restoreMainWindow)),
      txtPassword_(control<QLineEdit>("txtPassword")) {
    OnEvent(control<platform::Image>("Image1"), &platform::Image::Click, this,
            &Form2::Image1_Click);
    OnEvent(control<platform::Label>("Label1"), &platform::Label::Click, this,
            &Form2::Label1_Click);
    OnEvent(control<platform::Image>("Image2"), &platform::Image::Click, this,
            &Form2::Image2_Click);
    OnEvent(control<platform::Label>("Label2"), &platform::Label::Click, this,
            &Form2::Label2_Click);
    txtPassword_->installEventFilter(this);
    // The painted entry field shows through the box, its border included.
    txtPassword_->setStyleSheet(txtPassword_->styleSheet() +
                                QStringLiteral(" QLineEdit { background: transparent; }"));
    // "密码：" fills its box to the pixel; it must stay on one line rather than wrap.
    control<platform::Label>("lblLabels")->setWordWrap(false);
}

void Form2::Form_Load() {
    setWindowTitle(QStringLiteral("查询设置登录"));
    control<platform::Label>("lblLabels")->setText(QStringLiteral("密码："));
    control<platform::Label>("Label1")->setText(QStringLiteral("确定"));
    control<platform::Label>("Label2")->setText(QStringLiteral("取消"));
}

// Every key-down of the box, auto-repeats included, reaches txtPassword_KeyDown; the key then
// goes on to the box. Qt passes the keys of a disabled box to event filters too, so a key queued
// for the box after the window was unloaded (and disabled) must not get through.
bool Form2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtPassword_ && txtPassword_->isEnabled() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int keyCode = key == Qt::Key_Return || key == Qt::Key_Enter ? vbKeyReturn : key;
        platform::Dispatch(this, [this, keyCode] { txtPassword_KeyDown(keyCode); });
    }
    return Form::eventFilter(watched, event);
}

void Form2::Image1_Click() {
    const QString entered = txtPassword_->text();
    // A setting that does not answer in time counts as one that cannot be read: it may have
    // turned the master password off.
    const QString masterDigest = ReadMasterDigestWithin(access_).value_or(QString());
    // The master password's check takes a while: the windows keep painting meanwhile.
    bool accepted = false;
    platform::runtime().RunWhileInputWaits([this, &entered, &masterDigest, &accepted] {
        accepted = access_.IsPasswordAccepted(entered, masterDigest);
    });
    if (!accepted) {
        platform::runtime().MsgBox(QStringLiteral("无效的密码，请重试!"), QStringLiteral("登录"));
        platform::SetFocus(*txtPassword_);
        // Selects the whole entry, so that the next character typed replaces it.
        platform::runtime().SendKeys(QStringLiteral("{Home}+{End}"));
        return;
    }
    // Shown before this window goes, so that the program does not end in between when the
    // main window was closed meanwhile.
    platform::forms().Show(QStringLiteral("typech1"));
    platform::forms().Unload(*this);
}

void Form2::Label1_Click() {
    Image1_Click();
}

void Form2::txtPassword_KeyDown(int KeyCode) {
    if (KeyCode == vbKeyReturn)
        Image1_Click();
}

void Form2::Image2_Click() {
    platform::forms().Unload(*this);
    restoreMainWindow_();
}

void Form2::Label2_Click() {
    Image2_Click();
}
