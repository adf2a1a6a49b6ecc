#include "platform/controls/option_button.h"

namespace platform {

OptionButton::OptionButton(QWidget* parent) : QRadioButton(parent) {
    setAutoFillBackground(false);
    connect(this, &QRadioButton::toggled, this, [this](bool chosen) {
        if (chosen)
            emit Click();
    });
}

void OptionButton::SetValue(bool value) {
    if (value || !isChecked()) {
        setChecked(value);
        return;
    }
    // An exclusive group keeps its chosen option; clearing it needs the group's rule lifted.
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(true);
}

}  // namespace platform
