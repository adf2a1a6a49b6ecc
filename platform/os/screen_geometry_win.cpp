#include "platform/os/screen_geometry.h"

namespace platform {

// Windows tells Qt of every screen change, and no window moves while the program's thread waits.
std::optional<QList<DeviceScreen>> DeviceScreens() {
    return std::nullopt;
}

std::optional<QPoint> DeviceTopLeft(const QWidget&) {
    return std::nullopt;
}

void WatchScreenChanges(QObject&, std::function<void()>) {}

}  // namespace platform
