#pragma once

#include <QList>
#include <QRect>

class QScreen;
class QWidget;

namespace platform {

// A screen where it stands now, in Qt's logical coordinates: its top-left corner in device
// pixels, its size in logical pixels (as Qt lays out screens of different scales).
struct ScreenArea {
    QScreen* screen = nullptr;
    QRect geometry;
    QRect available;  // without the desktop's panels
};

// Every screen of the program as it stands now, the primary first; empty with no screen at all.
// Where Qt's answer is out of date, the window system's is taken.
QList<ScreenArea> ScreenAreas();

// Where a shown window's frame stands now, in logical coordinates, also when the window manager
// moved it while the program was waiting.
QRect FrameNow(const QWidget& window);

// Of `areas`, the one that holds most of `frame`, else the one nearest to it; null for none.
const ScreenArea* NearestArea(const QList<ScreenArea>& areas, const QRect& frame);

// The area a window stands on now (most of it), or the primary screen's for a window not shown.
// A null screen when there is no screen.
ScreenArea AreaOf(const QWidget* window);

}  // namespace platform
