#pragma once

#include "platform/forms/form.h"
#include "settings/restore_main_window.h"

// The hardware settings: the teacher picks one of four hardware models and confirms it. The
// choice is kept nowhere beyond this window.
class typech1 : public platform::Form {
    Q_OBJECT
  public:
    explicit typech1(RestoreMainWindow restoreMainWindow);

    void Form_Load() override;

    qint16 selectedModel() const { return SelectedModel; }

  private:
    void Option1_Click();
    void Option2_Click();
    void Option3_Click();
    void Option4_Click();
    void Image1_Click();
    void Label1_Click();
    void Image2_Click();
    void Label2_Click();

    const RestoreMainWindow restoreMainWindow_;
    qint16 SelectedModel = 0;
};
