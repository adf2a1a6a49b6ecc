#include "settings/login_window_design.h"

#include <QString>

namespace {

using platform::ButtonCaption;
using platform::ButtonPlate;
using platform::ControlDesign;
using platform::ControlKind;
using platform::FontDesign;

constexpr FontDesign kLabelFont{"Arial", 10.5, 700, 0};

// From the top of the drawing order down: each caption lies in front of its click area, and the
// keyboard and screen readers meet the click area, named by the caption.
constexpr ControlDesign kControls[] = {
    {.kind = ControlKind::TextBox,
     .name = "txtPassword",
     .rect = {1560, 640, 3015, 255},
     .accessibleName = "密码",
     .tabIndex = 0,
     .passwordChar = QChar(u'*')},
    ButtonCaption("Label2", {4104, 1745, 615, 255}, "取消", kLabelFont, Qt::AlignLeft, 3, "Image2"),
    ButtonPlate("Image2", {3840, 1680, 975, 375}, "取消", nullptr, true),
    ButtonCaption("Label1", {2904, 1745, 495, 255}, "确定", kLabelFont, Qt::AlignLeft, 2, "Image1"),
    ButtonPlate("Image1", {2640, 1680, 975, 375}, "确定", nullptr, false),
    {.kind = ControlKind::Label,
     .name = "lblLabels",
     .rect = {838, 645, 615, 255},
     .text = "密码：",
     .font = kLabelFont,
     .tabIndex = 1,
     .captionOf = "txtPassword"},
};

constexpr platform::FormDesign kForm2{
    .name = "Form2",
    .caption = "Form2",
    .width = 5205,
    .height = 2355,
    .picture = "login_background",
    .showInTaskbar = false,
    .controls = kControls,
};

}  // namespace

const platform::FormDesign& Form2Design() {
    return kForm2;
}
