#pragma once

#include "platform/forms/form.h"
#include "settings/restore_main_window.h"

class AccessCheck;
class QEvent;
class QLineEdit;
class QObject;

// The settings login: the teacher's password stands between the main window and the hardware
// settings window.
class Form2 : public platform::Form {
    Q_OBJECT
  public:
    Form2(const AccessCheck& access, RestoreMainWindow restoreMainWindow);

    void Form_Load() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Image1_Click();
    void Label1_Click();
    void txtPassword_KeyDown(int KeyCode);
    void Image2_Click();
    void Label2_Click();

    const AccessCheck& access_;
    const RestoreMainWindow restoreMainWindow_;
    QLineEdit* txtPassword_;
};
