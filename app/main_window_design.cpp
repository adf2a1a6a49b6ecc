/*
 * Holds the main window's layout as compile-time tables: five large picture buttons in a row with
 * a caption label below each, two small window buttons at the top right, and the hardware-settings
 * entry, a plate image with a label over it. It also has a version line, a text-less strip along
 * the top and an unlabelled product-page area. Form1Design hands this one table to the Form base
 * and to main, which takes its caption as the program's title. Form1's constructor finds controls
 * by the names written here and wires their events.
 */
#include "app/main_window_design.h"

#include <QAccessible>

#include "platform/controls/picture_button.h"

namespace {

using platform::ControlDesign;
using platform::ControlKind;
using platform::FontDesign;
using platform::kHighlightText;
using platform::kInactiveBorder;
using platform::kWindowText;
using platform::Pointer;

// The three label fonts: captions under the function buttons, the version line, and the
// hardware-settings entry label.
constexpr FontDesign kCaptionFont{"Arial", 12, 700, 0};
constexpr FontDesign kVersionFont{"微软雅黑", 9, 400, 134};
constexpr FontDesign kEntryFont{"Arial", 9, 400, 0};

// The picture buttons' own properties; their captions are empty, so only the pictures show.
constexpr platform::PictureButtonDesign FunctionButton(const char* picturea, const char* pictrueb) {
    // Every function button shares one extent and caption offset and differs only in its two
    // picture names; kIRS through kSET are all built from it.
    return {._extentx = 2355,
            ._extenty = 2381,
            .caption = "",
            .picturea = picturea,
            .capleft = 638.0F,
            .captop = 555.0F,
            .imgleft = 0.0F,
            .imgtop = 0.0F,
            .pictrueb = pictrueb,
            .backcolor = kInactiveBorder,
            .backs = kWindowText,
            .font = {.face = {"Arial", 10.5, 400, 0}},
            .forecolor = 0x00000000,
            .fontmc = 0};
}

// The same shape at a smaller extent for the minimize and close buttons, with a different face in
// its font.
constexpr platform::PictureButtonDesign WindowButton(const char* picturea, const char* pictrueb) {
    return {._extentx = 556,
            ._extenty = 556,
            .caption = "",
            .picturea = picturea,
            .capleft = 105.0F,
            .captop = 52.0F,
            .imgleft = 0.0F,
            .imgtop = 0.0F,
            .pictrueb = pictrueb,
            .backcolor = kInactiveBorder,
            .backs = kWindowText,
            .font = {.face = {"宋体", 10.5, 400, 134}},
            .forecolor = 0x00000000,
            .fontmc = 0};
}

// In the table below the five function buttons share one row, each 1335 twips wide, at x = 210,
// 1680, 3150, 4635 and 6105. Their caption labels stand 180 to 255 twips right of each button's
// left edge, and their tab indices 0 to 4 follow the same left-to-right order.
constexpr auto kIRS = FunctionButton("command_irs_a", "command_irs_b");
constexpr auto kFREE = FunctionButton("command_free_a", "command_free_b");
constexpr auto kEXAM = FunctionButton("command_exam_a", "command_exam_b");
constexpr auto kEDIT = FunctionButton("command_edit_a", "command_edit_b");
constexpr auto kSET = FunctionButton("command_set_a", "command_set_b");
// The window buttons are 315 twips square at y = 45: minimize ends at 7260, 30 twips before close
// starts, and close ends at 7605, 45 twips inside the form's 7650 width.
constexpr auto kMix = WindowButton("command_mix_a", "command_mix_b");
constexpr auto kClose = WindowButton("command_close_a", "command_close_b");

// From the top of the drawing order down: the entry's text lies in front of its plate. The
// captions are drawn for the controls they name; the keyboard and screen readers meet those.
constexpr ControlDesign kControls[] = {
    // A picture button's text is its accessible name; it draws none.
    {.kind = ControlKind::PictureButton,
     .name = "command_IRS",
     .rect = {210, 3195, 1335, 1350},
     .text = "互动课堂",
     .toolTip = "Interactive response",
     .tabIndex = 0,
     .button = &kIRS},
    {.kind = ControlKind::PictureButton,
     .name = "command_FREE",
     .rect = {1680, 3195, 1335, 1350},
     .text = "自由问答",
     .toolTip = "Free response",
     .tabIndex = 1,
     .button = &kFREE},
    {.kind = ControlKind::PictureButton,
     .name = "command_EXAM",
     .rect = {3150, 3195, 1335, 1350},
     .text = "标准考试",
     .toolTip = "Standardized test",
     .tabIndex = 2,
     .button = &kEXAM},
    // 1485 twips from the button before, where the others stand 1470 apart.
    {.kind = ControlKind::PictureButton,
     .name = "command_EDIT",
     .rect = {4635, 3195, 1335, 1350},
     .text = "考试编辑",
     .tabIndex = 3,
     .button = &kEDIT},
    {.kind = ControlKind::PictureButton,
     .name = "command_SET",
     .rect = {6105, 3195, 1335, 1350},
     .text = "设置查询",
     .toolTip = "Setting & checking",
     .tabIndex = 4,
     .button = &kSET},
    {.kind = ControlKind::PictureButton,
     .name = "command_mix",
     .rect = {6945, 45, 315, 315},
     .text = "最小化",
     .tabIndex = 10,
     .button = &kMix},
    {.kind = ControlKind::PictureButton,
     .name = "command_close",
     .rect = {7290, 45, 315, 315},
     .text = "关闭",
     .tabIndex = 11,
     .button = &kClose},
    {.kind = ControlKind::Label,
     .name = "Label8",
     .rect = {6405, 5040, 900, 225},
     .text = "硬件设置",
     .font = kEntryFont,
     .foreColor = kHighlightText,
     .alignment = Qt::AlignHCenter,
     .pointer = Pointer::Hand,
     .toolTip = "硬件设置",
     .tabIndex = 14,
     .captionOf = "Image1"},
    {.kind = ControlKind::Image,
     .name = "Image1",
     .rect = {6405, 4995, 900, 300},
     .pointer = Pointer::Hand,
     .accessibleName = "硬件设置",
     .picture = "button_plate"},
    {.kind = ControlKind::Label,
     .name = "Label1",
     .rect = {390, 4560, 1095, 375},
     .text = "互动课堂",
     .font = kCaptionFont,
     .foreColor = kHighlightText,
     .alignment = Qt::AlignLeft,
     .toolTip = "互动课堂",
     .tabIndex = 5,
     .captionOf = "command_IRS"},
    {.kind = ControlKind::Label,
     .name = "Label2",
     .rect = {1860, 4560, 1095, 375},
     .text = "自由问答",
     .font = kCaptionFont,
     .foreColor = kHighlightText,
     .alignment = Qt::AlignHCenter,
     .toolTip = "自由问答",
     .tabIndex = 6,
     .captionOf = "command_FREE"},
    {.kind = ControlKind::Label,
     .name = "Label3",
     .rect = {3360, 4560, 1095, 375},
     .text = "标准考试",
     .font = kCaptionFont,
     .foreColor = kHighlightText,
     .alignment = Qt::AlignHCenter,
     .toolTip = "标准考试",
     .tabIndex = 7,
     .captionOf = "command_EXAM"},
    {.kind = ControlKind::Label,
     .name = "Label4",
     .rect = {4890, 4560, 1095, 375},
     .text = "考试编辑",
     .font = kCaptionFont,
     .foreColor = kHighlightText,
     .alignment = Qt::AlignLeft,
     .toolTip = "考试编辑",
     .tabIndex = 8,
     .captionOf = "command_EDIT"},
    {.kind = ControlKind::Label,
     .name = "Label5",
     .rect = {6300, 4560, 1095, 375},
     .text = "设置查询",
     .font = kCaptionFont,
     .foreColor = kHighlightText,
     .alignment = Qt::AlignHCenter,
     .toolTip = "设置查询",
     .tabIndex = 9,
     .captionOf = "command_SET"},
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
     .accessibleName = "产品主页",
     .tabIndex = 15},
};

// Every control fits inside this size; the lowest ones, the version line and the entry label, end
// at 5415 and 5265 of the 5505 height. Tab order runs the buttons (0 to 4), their captions (5 to
// 9), minimize and close (10, 11), then the version line, the top strip, the entry label and the
// product-page area (12 to 15). The entry's plate has no tab index; only its label does. Label7,
// the top strip, has no text; the main window moves itself when it is dragged.
constexpr platform::FormDesign kForm1{
    .name = "Form1",
    .caption = "澄翎互动教学反馈系统",
    .width = 7650,
    .height = 5505,
    .picture = "form1_background",
    .showInTaskbar = true,
    .controls = kControls,
    .role = QAccessible::Window,
};

}  // namespace

// Returns the same static table on every call; it lives for the whole program, so a reference kept
// by a Form stays valid.
const platform::FormDesign& Form1Design() {
    return kForm1;
}
