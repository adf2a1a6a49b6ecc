#include "app/main_window_design.h"

namespace {

using platform::ControlKind;
using platform::ControlSpec;
using platform::FontSpec;
using platform::Pointer;

constexpr quint32 kHighlightText = 0x8000000E;
constexpr FontSpec kCaptionFont{"Arial", 12, 700, 0};
constexpr FontSpec kVersionFont{"微软雅黑", 9, 400, 134};
constexpr FontSpec kEntryFont{"Arial", 9, 400, 0};

// From the top of the drawing order down: the entry's text lies in front of its plate.
constexpr ControlSpec kControls[] = {
    {.kind = ControlKind::Label,
     .name = "Label8",
     .rect = {6405, 5040, 900, 225},
     .text = "硬件设置",
     .font = kEntryFont,
     .foreColor = kHighlightText,
     .alignment = Qt::AlignHCenter,
     .pointer = Pointer::Hand,
     .toolTip = "硬件设置",
     .tabIndex = 14},
    {.kind = ControlKind::Image,
     .name = "Image1",
     .rect = {6405, 4995, 900, 300},
     .pointer = Pointer::Hand,
     .picture = "button_plate.jpg"},
    {.kind = ControlKind::Label,
     .name = "Label1",
     .rect = {390, 4560, 1095, 375},
     .text = "互动课堂",
     .font = kCaptionFont,
     .foreColor = kHighlightText,
     .alignment = Qt::AlignLeft,
     .toolTip = "互动课堂",
     .tabIndex = 5},
    {.kind = ControlKind::Label,
     .name = "Label2",
     .rect = {1860, 4560, 1095, 375},
     .text = "自由问答",
     .font = kCaptionFont,
     .foreColor = kHighlightText,
     .alignment = Qt::AlignHCenter,
     .toolTip = "自由问答",
     .tabIndex = 6},
    {.kind = ControlKind::Label,
     .name = "Label3",
     .rect = {3360, 4560, 1095, 375},
     .text = "标准考试",
     .font = kCaptionFont,
     .foreColor = kHighlightText,
     .alignment = Qt::AlignHCenter,
     .toolTip = "标准考试",
     .tabIndex = 7},
    {.kind = ControlKind::Label,
     .name = "Label4",
     .rect = {4890, 4560, 1095, 375},
     .text = "考试编辑",
     .font = kCaptionFont,
     .foreColor = kHighlightText,
     .alignment = Qt::AlignLeft,
     .toolTip = "考试编辑",
     .tabIndex = 8},
    {.kind = ControlKind::Label,
     .name = "Label5",
     .rect = {6300, 4560, 1095, 375},
     .text = "设置查询",
     .font = kCaptionFont,
     .foreColor = kHighlightText,
     .alignment = Qt::AlignHCenter,
     .toolTip = "设置查询",
     .tabIndex = 9},
    {.kind = ControlKind::Label,
     .name = "Label6",
     .rect = {960, 5040, 5055, 375},
     .text = "版本号：V 5.01",
     .font = kVersionFont,
     .foreColor = kHighlightText,
     .alignment = Qt::AlignLeft,
     .tabIndex = 12},
    {.kind = ControlKind::Label, .name = "Label7", .rect = {480, 0, 6465, 450}, .tabIndex = 13},
    {.kind = ControlKind::Label,
     .name = "Label_url",
     .rect = {720, 960, 6135, 1095},
     .tabIndex = 15},
};

constexpr platform::FormSpec kForm1{
    .name = "Form1",
    .caption = "澄翎互动教学反馈系统",
    .width = 7650,
    .height = 5505,
    .picture = "form1_background.jpg",
    .showInTaskbar = true,
    .controls = kControls,
};

}  // namespace

const platform::FormSpec& Form1Design() {
    return kForm1;
}
