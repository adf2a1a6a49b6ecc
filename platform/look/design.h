#pragma once

#include <qnamespace.h>
#include <QChar>
#include <QtGlobal>
#include <limits>

namespace platform {

struct PictureButtonDesign;

// A window's design as the forms designer stores it: plain data, one row per control.

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int Pixels(int twips) {
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

enum class ControlKind { Label, Image, TextBox, PictureButton, OptionButton, Group };
enum class Pointer { Default, Hand };

struct TwipsRect {
    int left = 0, top = 0, width = 0, height = 0;
};

// Face as the designer named it; the embedded fallback draws what the face lacks.
struct FontDesign {
    const char* face = nullptr;  // nullptr: the default font of the control
    double points = 0;
    int weight = 400;
    int charset = 0;
};

// The most characters a text box takes. The designer's box has no limit; Qt's box has one, at
// most this.
inline constexpr int kLongestText = std::numeric_limits<int>::max();

inline constexpr quint32 kDefaultColor = 0xFFFFFFFF;  // the control's own default

// The system colours the designs name (0x800000nn: system colour nn).
inline constexpr quint32 kWindowText = 0x80000008;
inline constexpr quint32 kInactiveBorder = 0x8000000B;
inline constexpr quint32 kHighlightText = 0x8000000E;
inline constexpr quint32 kButtonText = 0x80000012;

struct ControlDesign {
    ControlKind kind = ControlKind::Label;
    const char* name = nullptr;
    TwipsRect rect;
    const char* text = nullptr;
    FontDesign font;
    quint32 foreColor = kDefaultColor;  // colour value, 0x800000nn for a system colour
    Qt::Alignment alignment = Qt::AlignLeft;
    Pointer pointer = Pointer::Default;
    const char* toolTip = nullptr;
    // Name for screen readers; a label or image with one is a button: announced as one, reached
    // with Tab and pressed with Space or Enter. A group's name is announced for its members.
    const char* accessibleName = nullptr;
    int tabIndex = -1;
    const char* picture = nullptr;  // picture name: :/art/<name>[@2x].pixels
    bool visible = true;
    QChar passwordChar = {};                      // text box
    const PictureButtonDesign* button = nullptr;  // the picture button's own properties
    // A label drawn as the caption of another control (or of the window, by the window's name):
    // the mouse still clicks it, but the keyboard and screen readers meet the control alone,
    // which takes the caption's tab index when it has none of its own.
    const char* captionOf = nullptr;
    const char* container = nullptr;  // the group the control lies in; rect stays in the window's
    bool cancel = false;              // Escape anywhere in the window clicks it
};

// The small windows' buttons: a caption label in front of a plate, both with the hand pointer.
// The mouse may click either; the keyboard and screen readers meet the plate alone, named like
// the caption.
constexpr ControlDesign ButtonCaption(const char* name, TwipsRect rect, const char* text,
                                      FontDesign font, Qt::Alignment alignment, int tabIndex,
                                      const char* plate) {
    return {.kind = ControlKind::Label,
            .name = name,
            .rect = rect,
            .text = text,
            .font = font,
            .foreColor = kHighlightText,
            .alignment = alignment,
            .pointer = Pointer::Hand,
            .tabIndex = tabIndex,
            .captionOf = plate};
}

constexpr ControlDesign ButtonPlate(const char* name, TwipsRect rect, const char* accessibleName,
                                    const char* picture, bool cancel) {
    return {.kind = ControlKind::Image,
            .name = name,
            .rect = rect,
            .pointer = Pointer::Hand,
            .accessibleName = accessibleName,
            .picture = picture,
            .cancel = cancel};
}

}  // namespace platform
