#include "settings/hardware_window_design.h"

namespace {

using platform::ButtonCaption;
using platform::ButtonPlate;
using platform::ControlDesign;
using platform::ControlKind;
using platform::FontDesign;
using platform::kButtonText;

constexpr FontDesign kLabelFont{"Arial", 10.5, 700, 0};
constexpr FontDesign kOptionFont{"宋体", 9, 400, 134};

constexpr ControlDesign Option(const char* name, int top, const char* model, int tabIndex) {
    return {.kind = ControlKind::OptionButton,
            .name = name,
            .rect = {1440, top, 2055, 375},
            .text = model,
            .font = kOptionFont,
            .foreColor = kButtonText,
            .tabIndex = tabIndex,
            .container = "Frame1"};
}

// From the top of the drawing order down: the captions lie in front of their button plates, and
// the keyboard and screen readers meet the plates; the title is the window's own name.
constexpr ControlDesign kControls[] = {
    {.kind = ControlKind::Label,
     .name = "Label3",
     .rect = {120, 60, 1815, 225},
     .font = kLabelFont,
     .foreColor = kButtonText,
     .alignment = Qt::AlignLeft,
     .tabIndex = 6,
     .captionOf = "typech1"},
    ButtonCaption("Label2", {3370, 2430, 855, 255}, nullptr, kLabelFont, Qt::AlignHCenter, 5,
                  "Image2"),
    ButtonCaption("Label1", {2170, 2430, 855, 255}, nullptr, kLabelFont, Qt::AlignHCenter, 4,
                  "Image1"),
    ButtonPlate("Image2", {3360, 2400, 900, 300}, "取消", "button_plate", true),
    ButtonPlate("Image1", {2160, 2400, 900, 300}, "确定", "button_plate", false),
    Option("Option4", 1800, "ROV-K71", 3),
    Option("Option3", 1440, "ROV-K70", 2),
    Option("Option2", 1080, "ROV-K81", 1),
    Option("Option1", 720, "ROV-K80", 0),
    // Holds the four options, so that they are announced as one group.
    {.kind = ControlKind::Group,
     .name = "Frame1",
     .rect = {1440, 720, 2055, 1455},
     .accessibleName = "硬件型号"},
};

constexpr platform::FormDesign ktypech1{
    .name = "typech1",
    // The title painted on the window, so that window lists and screen readers name it as the
    // teacher sees it.
    .caption = "硬件设置",
    .width = 4680,
    .height = 2865,
    .picture = "notice_background",
    .showInTaskbar = false,
    .controls = kControls,
};

}  // namespace

const platform::FormDesign& typech1Design() {
    return ktypech1;
}
