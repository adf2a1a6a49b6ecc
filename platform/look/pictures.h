#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QPoint>
#include <QRect>

class QPainter;
class QScreen;

namespace platform {

// A picture of the artwork under :/art: the rendering made for the device pixel ratio (1, 2, 2.5
// or 3), between them the next one up at a whole ratio (@2x above 1, @3x above 2), above 3 the
// @3x one.
QPixmap Picture(const char* name, qreal devicePixelRatio);

// How a picture meets the device pixels at its edges, which at a fractional scale it covers only
// in part.
enum class PictureEdges {
    Exact,      // left to what lies below, as for a control over its window's painting
    FillPixels  // filled with the picture's own edge, as for the window's own background
};

// Draws a picture at its natural logical size with its top-left corner at `at`, at its exact place
// at any scale, so that it stays in register with the pictures around it; between the renderings
// reduced from the next one up, once, as sharp as the scale allows. Returns the logical rectangle
// it covers.
QRect DrawPicture(QPainter& painter, QPoint at, const char* name,
                  PictureEdges edges = PictureEdges::Exact);

// The pointing hand that every clickable control of the system shows, drawn for the density of
// `screen` (of the primary screen when there is none): 32 logical pixels square up to 300 %, its
// hot spot on the tip of the forefinger.
QCursor HandPointer(const QScreen* screen);

// The program's icon at the sizes a desktop asks for.
QIcon ProgramIcon();

// No icon at all, whatever the application's icon is: a window whose own icon is null shows the
// application's. This one has no picture at any size, so the window manager is given none.
QIcon NoIcon();

}  // namespace platform
