#include "platform/forms/screen_keeper.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include "platform/forms/placement.h"
#include "platform/os/screen_geometry.h"

namespace platform {

namespace {

// Screens settle in several steps (a screen goes, the primary changes, the window manager moves
// windows off the screen that went): the windows are looked at once the steps have stopped.
constexpr int kSettleMs = 150;
// How long after a change the window manager may still move windows about.
constexpr qint64 kWindowManagerMs = 3000;

bool IsOwnWindow(const QObject* watched) {
    const auto* window = qobject_cast<const QWidget*>(watched);
    return window && window->isWindow() &&
           (window->windowType() == Qt::Window || window->windowType() == Qt::Dialog);
}

}  // namespace

ScreenKeeper::ScreenKeeper() {
    if (!qApp)
        return;
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &ScreenKeeper::KeepAllOnScreens);
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        Watch(screen);
        ScreensChanged();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &ScreenKeeper::ScreensChanged);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &ScreenKeeper::ScreensChanged);
    for (QScreen* screen : QGuiApplication::screens())
        Watch(screen);
    WatchScreenChanges(*this, [this] { ScreensChanged(); });
    qApp->installEventFilter(this);
}

void ScreenKeeper::Watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &ScreenKeeper::ScreensChanged);
    connect(screen, &QScreen::availableGeometryChanged, this, &ScreenKeeper::ScreensChanged);
}

void ScreenKeeper::ScreensChanged() {
    sinceChange_.start();
    settle_.start();
}

// A window restored from the taskbar or by the program, and a window the window manager moves
// just after a change, are looked at again.
bool ScreenKeeper::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::WindowStateChange || type == QEvent::Move) && IsOwnWindow(watched)) {
        auto* window = static_cast<QWidget*>(watched);
        const bool restored = type == QEvent::WindowStateChange && !window->isMinimized() &&
                              minimised_.removeAll(window) > 0;
        const bool movedAfterChange = type == QEvent::Move && sinceChange_.isValid() &&
                                      !sinceChange_.hasExpired(kWindowManagerMs);
        if (restored || movedAfterChange)
            settle_.start();
    }
    return QObject::eventFilter(watched, event);
}

void ScreenKeeper::KeepAllOnScreens() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!IsOwnWindow(window) || !window->isVisible())
            continue;
        if (!window->isMinimized())
            KeepOnScreens(*window);
        else if (!minimised_.contains(window))
            minimised_.append(window);
    }
}

}  // namespace platform
