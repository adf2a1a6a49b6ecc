#pragma once

#include "platform/forms/form.h"

// The hardware notice: no hardware was found; offers the vendor's web site or closes.
class typech : public platform::Form {
    Q_OBJECT
  public:
    typech();

  private:
    void Image1_Click();
    void Label1_Click();
    void Label2_Click();
    void Image2_Click();
};
