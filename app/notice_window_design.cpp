#include "app/notice_window_design.h"

#include <QAccessible>

#include "app/vendor.h"

namespace {

using platform::ButtonCaption;
using platform::ButtonPlate;
using platform::ControlDesign;
using platform::ControlKind;
using platform::FontDesign;
using platform::kButtonText;

constexpr quint32 kRed = 0x000000FF;
constexpr FontDesign kMessageFont{"Adobe 楷体 Std R", 14.25, 700, 0};
constexpr FontDesign kTitleFont{"Arial", 10.5, 700, 0};

// From the top of the drawing order down: the captions lie in front of their plates, and the
// keyboard and screen readers meet the plates; the title is the window's own name.
constexpr ControlDesign kControls[] = {
    {.kind = ControlKind::Label,
     .name = "Label_url",
     .rect = {120, 1920, 2775, 375},
     .text = app::kHomePage,
     .tabIndex = 4,
     .visible = false},
    {.kind = ControlKind::Label,
     .name = "Label4",
     .rect = {70, 720, 4575, 1335},
     .text = "无法获得硬件信息，请检查主机连线是否连接。如有问题请登陆澄翎官方网站：WWW.CHENGLING."
             "COM.CN",
     .font = kMessageFont,
     .foreColor = kRed,
     .alignment = Qt::AlignLeft,
     .tabIndex = 3},
    {.kind = ControlKind::Label,
     .name = "Label3",
     .rect = {120, 60, 1815, 225},
     .text = "软件提示",
     .font = kTitleFont,
     .foreColor = kButtonText,
     .alignment = Qt::AlignLeft,
     .tabIndex = 2,
     .captionOf = "typech"},
    ButtonCaption("Label2", {3375, 2310, 855, 255}, "取消", kTitleFont, Qt::AlignHCenter, 1,
                  "Image2"),
    ButtonCaption("Label1", {2175, 2310, 855, 255}, "确定", kTitleFont, Qt::AlignHCenter, 0,
                  "Image1"),
    ButtonPlate("Image2", {3360, 2280, 900, 300}, "取消", "button_plate", true),
    ButtonPlate("Image1", {2160, 2280, 900, 300}, "确定", "button_plate", false),
};

constexpr platform::FormDesign kTypech{
    .name = "typech",
    // The title painted on the window, so that window lists and screen readers name it as the
    // teacher sees it.
    .caption = "软件提示",
    .width = 4680,
    .height = 2865,
    .picture = "notice_background",
    .showInTaskbar = false,
    .controls = kControls,
    // Screen readers read an alert's text as they meet it: the message, once.
    .role = QAccessible::AlertMessage,
};

}  // namespace

const platform::FormDesign& typechDesign() {
    return kTypech;
}
