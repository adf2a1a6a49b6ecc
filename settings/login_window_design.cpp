#include "settings/login_window_design.h"

namespace {

using platform::ControlDesign;
using platform::ControlKind;
using platform::FontDesign;
using platform::Pointer;

constexpr quint32 kHighlightText = 0x8000000E;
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
    {.kind = ControlKind::Label,
     .name = "Label2",
     .rect = {4104, 1745, 615, 255},
     .text = "取消",
     .font = kLabelFont,
     .foreColor = kHighlightText,
     .pointer = Pointer::Hand,
     .tabIndex = 3,
     .captionOf = "Image2"},
    {.kind = ControlKind::Image,
     .name = "Image2",
     .rect = {3840, 1680, 975, 375},
     .pointer = Pointer::Hand,
     .accessibleName = "取消",
     .cancel = true},
    {.kind = ControlKind::Label,
     .name = "Label1",
     .rect = {2904, 1745, 495, 255},
     .text = "确定",
     .font = kLabelFont,
     .foreColor = kHighlightText,
     .pointer = Pointer::Hand,
     .tabIndex = 2,
     .captionOf = "Image1"},
    {.kind = ControlKind::Image,
     .name = "Image1",
     .rect = {2640, 1680, 975, 375},
     .pointer = Pointer::Hand,
     .accessibleName = "确定"},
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
