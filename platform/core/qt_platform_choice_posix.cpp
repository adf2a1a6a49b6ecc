#include <QCoreApplication>

#include "platform/core/qt_platform_choice.h"

namespace platform {

namespace {

constexpr char kVariable[] = "QT_QPA_PLATFORM";

}  // namespace

QByteArray ChooseQtPlatform(const QByteArray& chosen, const QByteArray& xDisplay,
                            const QByteArray& waylandDisplay) {
    if (!chosen.isEmpty())
        return {};
    if (!xDisplay.isEmpty())
        // A stale DISPLAY (XWayland gone) must not keep the program from starting natively.
        return waylandDisplay.isEmpty() ? QByteArrayLiteral("xcb")
                                        : QByteArrayLiteral("xcb;wayland");
    if (!waylandDisplay.isEmpty())
        return QByteArrayLiteral("wayland");
    return {};
}

void UseChosenQtPlatform() {
    const QByteArray platform =
        ChooseQtPlatform(qgetenv(kVariable), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"));
    if (platform.isEmpty())
        return;
    qputenv(kVariable, platform);
    // Qt has read it by the time the application's pre-routines run; programs the teacher starts
    // from here (the web browser) make their own choice again.
    qAddPreRoutine([] { qunsetenv(kVariable); });
}

}  // namespace platform
