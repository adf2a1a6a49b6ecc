#pragma once

#include <qnamespace.h>
#include <QChar>
#include <QtGlobal>
#include <limits>
#include <span>

class QWidget;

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

// What the keyboard needs of a built window.
struct BuiltControls {
    QWidget* cancel = nullptr;  // the control Escape clicks
};

// Creates the controls of a window. The table lists them from the top of the drawing order
// down, as the designer shows them; the tab order follows the rows' tab indices, and the first
// stop has the focus when the window opens.
BuiltControls BuildControls(QWidget* form, std::span<const ControlDesign> controls);

}  // namespace platform
