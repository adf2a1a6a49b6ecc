#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QPoint>
#include <QRect>

class QPainter;
class QScreen;

namespace platform {

// A picture of the artwork under :/art. On screens of a device pixel ratio above 1 the @2x
// rendering is used, above 2 up to 2.5 the @2.5x one, above that the @3x one, so the skin stays
// sharp and in register.
QPixmap Picture(const char* name, qreal devicePixelRatio);

// How a picture meets the device pixels at its edges, which at a fractional scale it covers only
// in part.
enum class PictureEdges {
    Exact,      // left to what lies below, as for a control over its window's painting
    FillPixels  // filled with the picture's own edge, as for the window's own background
};

// Draws a picture at its natural logical size with its top-left corner at `at`, at its exact place
// at any scale, so that it stays in register with the pictures around it. Returns the logical
// rectangle it covers.
QRect DrawPicture(QPainter& painter, QPoint at, const char* name,
                  PictureEdges edges = PictureEdges::Exact);

// The pointing hand that every clickable control of the system shows, drawn for the density of
// `screen` (of the primary screen when there is none).
QCursor HandPointer(const QScreen* screen);

// The program's icon at the sizes a desktop asks for.
QIcon ProgramIcon();

// No icon at all, whatever the application's icon is: a window whose own icon is null shows the
// application's. This one has no picture at any size, so the window manager is given none.
QIcon NoIcon();

}  // namespace platform
