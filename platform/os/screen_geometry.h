#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace platform {

// A screen as the window system has it now, in device pixels.
struct DeviceScreen {
    QString name;
    QRect geometry;
};

// The screens as the window system has them now; nothing where Qt's own answer is current. Qt 6.4
// on X11 keeps a screen's old place after it moves (the projector that goes to the origin when the
// lid closes): the X server's answer is the truth there.
std::optional<QList<DeviceScreen>> DeviceScreens();

// Where the top-left corner of a shown window's client area is now, in device pixels; nothing
// where Qt's own answer is current. A window manager may move a window while the program waits
// and its events queue.
std::optional<QPoint> DeviceTopLeft(const QWidget& window);

// Calls `changed` each time the window system tells of a change of the screens, also one that Qt
// 6.4 on X11 does not pass on (a screen moved, or given another resolution, keeps its old place in
// Qt and no signal comes). Nothing where Qt passes every change on. The watch ends with `owner`.
void WatchScreenChanges(QObject& owner, std::function<void()> changed);

}  // namespace platform
