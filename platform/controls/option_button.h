#pragma once

#include <QRadioButton>

class QWidget;

namespace platform {

// The option button of the hardware settings window: a caption after a round indicator on a
// transparent background. The option buttons of one window form one group. Value is the default
// property, so a late-bound set (SetDefaultProperty) chooses the option.
class OptionButton : public QRadioButton {
    Q_OBJECT
    Q_PROPERTY(bool Value READ Value WRITE SetValue USER true)
  public:
    explicit OptionButton(QWidget* parent);

    bool Value() const { return isChecked(); }
    // True makes this the chosen option of its group; False leaves the group without a choice.
    void SetValue(bool value);

  signals:
    // An option became the chosen one: by the mouse, the keyboard or Value. Clicking the option
    // that is already chosen does not notify again.
    void Click();
};

}  // namespace platform
