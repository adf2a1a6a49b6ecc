#include "platform/design.h"

#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <ranges>
#include <vector>

#include "platform/accessible_control.h"
#include "platform/colors.h"
#include "platform/fonts.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/option_button.h"
#include "platform/picture_button.h"
#include "platform/pictures.h"

namespace platform {

namespace {

QWidget* MakeLabel(QWidget* form, const ControlSpec& spec) {
    auto* label = new Label(form);
    label->setText(QString::fromUtf8(spec.text));
    // Captions are drawn from the top of their box, like the designer's labels.
    label->setAlignment(spec.alignment | Qt::AlignTop);
    return label;
}

QWidget* MakeTextBox(QWidget* form, const ControlSpec& spec) {
    auto* box = new QLineEdit(form);
    box->setFrame(false);
    box->setTextMargins(0, 0, 0, 0);
    if (!spec.passwordChar.isNull()) {
        box->setEchoMode(QLineEdit::Password);
        box->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; }")
                               .arg(spec.passwordChar.unicode()));
    }
    return box;
}

// The button draws only its own caption; the row's text names it for assistive tools.
QWidget* MakePictureButton(QWidget* form, const ControlSpec& spec) {
    auto* button = new PictureButton(form, *spec.button);
    button->setAccessibleName(QString::fromUtf8(spec.text));
    return button;
}

QWidget* MakeOptionButton(QWidget* form, const ControlSpec& spec) {
    auto* option = new OptionButton(form);
    option->setText(QString::fromUtf8(spec.text));
    return option;
}

QWidget* MakeControl(QWidget* form, const ControlSpec& spec) {
    switch (spec.kind) {
        case ControlKind::Label:
            return MakeLabel(form, spec);
        case ControlKind::Image:
            return new Image(form, spec.picture);
        case ControlKind::TextBox:
            return MakeTextBox(form, spec);
        case ControlKind::PictureButton:
            return MakePictureButton(form, spec);
        case ControlKind::OptionButton:
            return MakeOptionButton(form, spec);
    }
    Q_UNREACHABLE();
}

void ApplyLook(QWidget* control, const ControlSpec& spec) {
    control->setObjectName(QString::fromLatin1(spec.name));
    control->setGeometry(Pixels(spec.rect.left), Pixels(spec.rect.top), Pixels(spec.rect.width),
                         Pixels(spec.rect.height));
    control->setFont(DesignFont(spec.font, control->font()));
    if (spec.foreColor != kDefaultColor) {
        QPalette palette = control->palette();
        palette.setColor(QPalette::WindowText, OleColor(spec.foreColor));
        palette.setColor(QPalette::ButtonText, OleColor(spec.foreColor));
        control->setPalette(palette);
    }
    if (spec.pointer == Pointer::Hand)
        control->setCursor(HandPointer());
    if (spec.toolTip)
        control->setToolTip(QString::fromUtf8(spec.toolTip));
    if (spec.accessibleName)
        SetAccessibleName(control, spec.accessibleName);
    control->setVisible(spec.visible);
}

}  // namespace

void BuildControls(QWidget* form, std::span<const ControlSpec> controls) {
    std::vector<std::pair<int, QWidget*>> tabStops;
    // Created bottom first, so that each control lies above those listed after it.
    for (const ControlSpec& spec : std::views::reverse(controls)) {
        QWidget* control = MakeControl(form, spec);
        ApplyLook(control, spec);
        if (control->focusPolicy() != Qt::NoFocus)
            tabStops.emplace_back(spec.tabIndex, control);
    }
    std::ranges::sort(tabStops, {}, &std::pair<int, QWidget*>::first);
    for (std::size_t i = 1; i < tabStops.size(); ++i)
        QWidget::setTabOrder(tabStops[i - 1].second, tabStops[i].second);
}

}  // namespace platform
