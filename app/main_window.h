#pragma once

#include "platform/forms/form.h"

class AccessCheck;
class QPointingDevice;
struct StoredPasswordRefusal;

namespace platform {
class Label;
}

// The start-up window: the skinned launcher with the five function buttons, the product page
// and the entry to the hardware settings.
class Form1 : public platform::Form {
    Q_OBJECT
  public:
    explicit Form1(AccessCheck& access);

    void Form_Load() override;

  private:
    void Image1_Click();
    void Label8_Click();
    void Label_url_Click();
    void Label7_MouseDown(Qt::MouseButton button, QPoint globalPosition,
                          const QPointingDevice* device);
    void RefuseStoredPassword(const StoredPasswordRefusal& refusal);
    void command_IRS_Click();
    void command_FREE_Click();
    void command_EXAM_Click();
    void command_EDIT_Click();
    void command_SET_Click();
    void command_mix_Click();
    void command_close_Click();
    void ShowNoticeAfterWait(const char* button);

    AccessCheck& access_;
    platform::Label* Label7_;
};
