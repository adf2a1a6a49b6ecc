#include "platform/forms/build_controls.h"

#include <QLineEdit>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <ranges>
#include <vector>

#include "platform/controls/accessible_control.h"
#include "platform/controls/accessible_password.h"
#include "platform/controls/group.h"
#include "platform/controls/image.h"
#include "platform/controls/label.h"
#include "platform/controls/option_button.h"
#include "platform/controls/picture_button.h"
#include "platform/look/colors.h"
#include "platform/look/fonts.h"
#include "platform/look/pictures.h"

namespace platform {

namespace {

QWidget* MakeLabel(QWidget* form, const ControlDesign& design) {
    auto* label = new Label(form);
    label->setText(QString::fromUtf8(design.text));
    // Captions are drawn from the top of their box, like the designer's labels.
    label->setAlignment(design.alignment | Qt::AlignTop);
    return label;
}

QWidget* MakeTextBox(QWidget* form, const ControlDesign& design) {
    auto* box = new QLineEdit(form);
    box->setFrame(false);
    box->setTextMargins(0, 0, 0, 0);
    box->setMaxLength(kLongestText);
    if (!design.passwordChar.isNull()) {
        MaskPasswordTextEvents();
        box->setEchoMode(QLineEdit::Password);
        box->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; }")
                               .arg(design.passwordChar.unicode()));
    }
    return box;
}

// The button draws only its own caption; the row's text names it for assistive tools.
QWidget* MakePictureButton(QWidget* form, const ControlDesign& design) {
    auto* button = new PictureButton(form, *design.button);
    button->setAccessibleName(QString::fromUtf8(design.text));
    return button;
}

QWidget* MakeOptionButton(QWidget* form, const ControlDesign& design) {
    auto* option = new OptionButton(form);
    option->setText(QString::fromUtf8(design.text));
    return option;
}

QWidget* MakeControl(QWidget* form, const ControlDesign& design) {
    switch (design.kind) {
        case ControlKind::Label:
            return MakeLabel(form, design);
        case ControlKind::Image:
            return new Image(form, design.picture);
        case ControlKind::TextBox:
            return MakeTextBox(form, design);
        case ControlKind::PictureButton:
            return MakePictureButton(form, design);
        case ControlKind::OptionButton:
            return MakeOptionButton(form, design);
        case ControlKind::Group:
            return new Group(form);
    }
    Q_UNREACHABLE();
}

// A label or plate that acts is a button for the keyboard too. Reached with Tab, never by a
// click, so the mouse leaves the focus where it was.
bool IsKeyboardButton(const ControlDesign& design) {
    return design.accessibleName && !design.captionOf &&
           (design.kind == ControlKind::Label || design.kind == ControlKind::Image);
}

void ApplyLook(QWidget* control, const ControlDesign& design, QPoint origin) {
    control->setObjectName(QString::fromLatin1(design.name));
    control->setGeometry(QRect(Pixels(design.rect.left), Pixels(design.rect.top),
                               Pixels(design.rect.width), Pixels(design.rect.height))
                             .translated(-origin));
    control->setFont(DesignFont(design.font, control->font()));
    if (design.foreColor != kDefaultColor) {
        QPalette palette = control->palette();
        palette.setColor(QPalette::WindowText, OleColor(design.foreColor));
        palette.setColor(QPalette::ButtonText, OleColor(design.foreColor));
        control->setPalette(palette);
    }
    if (design.pointer == Pointer::Hand)
        control->setCursor(HandPointer(control->screen()));
    if (design.toolTip)
        control->setToolTip(QString::fromUtf8(design.toolTip));
    if (design.accessibleName)
        SetAccessibleName(control, design.accessibleName);
    if (IsKeyboardButton(design))
        control->setFocusPolicy(Qt::TabFocus);
    control->setVisible(design.visible);
}

// The tab index of a control: its own, or that of the caption drawn for it.
int TabIndex(const ControlDesign& design, std::span<const ControlDesign> controls) {
    if (design.tabIndex >= 0)
        return design.tabIndex;
    const auto caption = std::ranges::find_if(controls, [&design](const ControlDesign& row) {
        return row.captionOf && qstrcmp(row.captionOf, design.name) == 0;
    });
    return caption == controls.end() ? -1 : caption->tabIndex;
}

}  // namespace

BuiltControls BuildControls(QWidget* form, std::span<const ControlDesign> controls) {
    BuiltControls built;
    std::vector<std::pair<int, QWidget*>> tabStops;
    // Created bottom first, so that each control lies above those listed after it (and a group
    // before the options in it).
    for (const ControlDesign& design : std::views::reverse(controls)) {
        QWidget* parent = form;
        if (design.container)
            parent = form->findChild<QWidget*>(QLatin1String(design.container));
        Q_ASSERT_X(parent, design.name, "its group is listed below it");
        QWidget* control = MakeControl(parent, design);
        ApplyLook(control, design, parent == form ? QPoint() : parent->pos());
        if (design.captionOf)
            static_cast<Label*>(control)->MarkAsCaption();
        if (design.cancel)
            built.cancel = control;
        if (control->focusPolicy() != Qt::NoFocus)
            tabStops.emplace_back(TabIndex(design, controls), control);
    }
    std::ranges::stable_sort(tabStops, {}, &std::pair<int, QWidget*>::first);
    for (std::size_t i = 1; i < tabStops.size(); ++i)
        QWidget::setTabOrder(tabStops[i - 1].second, tabStops[i].second);
    if (!tabStops.empty())
        tabStops.front().second->setFocus();
    return built;
}

}  // namespace platform
