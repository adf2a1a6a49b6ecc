#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace platform {

// Where a window of `size` opens on `area`: centred, but never with its top-left corner off the
// area, so that a window larger than the screen keeps its title strip and buttons reachable.
QPoint CentredOn(const QRect& area, const QSize& size);

// The screen a window opened for `owner` belongs on: the one the owner stands on now, wherever the
// pointer or the primary screen are; the primary screen when there is no owner.
QScreen* ScreenFor(const QWidget* owner);

// Puts a window that is not shown yet centred on the screen of `owner`, the window it opens for.
void CentreOnScreenOf(QWidget& window, const QWidget* owner);

// Puts a box that is not shown yet over the middle of `owner` and inside the owner's screen; on
// the middle of that screen when the owner is not to be seen (minimised or hidden).
void CentreOver(QWidget& box, const QWidget* owner);

// Whether a shown window stands on the screen `owner` stands on.
bool OnScreenOf(const QWidget& window, const QWidget& owner);

// A shown window that no longer stands wholly on a screen (its screen went or moved) goes whole
// onto the nearest one, centred as it would open there; a window inside a screen stays put.
void KeepOnScreens(QWidget& window);

}  // namespace platform
