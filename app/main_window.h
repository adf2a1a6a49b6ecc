#pragma once

#include "platform/form.h"

namespace platform {
class Label;
}

// The start-up window: the skinned launcher with the five function buttons, the product page
// and the entry to the hardware settings.
class Form1 : public platform::Form {
    Q_OBJECT
  public:
    Form1();

    void Form_Load() override;

  private:
    void Image1_Click();
    void Label8_Click();
    void Label_url_Click();
    void Label7_MouseDown();

    platform::Label* Label7_;
};
