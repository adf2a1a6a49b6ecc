#include "platform/forms/front_after_click.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

int DoubleClickInterval() {
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

}  // namespace

FrontAfterClick::FrontAfterClick() {
    if (!qGuiApp)
        return;
    qGuiApp->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &FrontAfterClick::FocusChanged);
}

bool FrontAfterClick::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && event->spontaneous() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && watched->isWindowType()) {
        sinceClick_.start();
        shown_ = nullptr;
    }
    return QObject::eventFilter(watched, event);
}

void FrontAfterClick::Shown(QWidget& window) {
    // Shown by the click's own handler, not after a wait of its own.
    if (sinceClick_.isValid() && !sinceClick_.hasExpired(DoubleClickInterval()))
        shown_ = &window;
}

void FrontAfterClick::FocusChanged(QWindow* focus) {
    // The second click comes within the double-click interval of the first; the window manager
    // and Qt take as long again to tell where it moved the keyboard.
    if (!shown_ || !shown_->isVisible() || sinceClick_.hasExpired(2 * DoubleClickInterval()))
        return;
    // A message box the handler went on to show keeps the keyboard.
    if (focus == shown_->windowHandle() || QGuiApplication::modalWindow())
        return;
    shown_->raise();
    shown_->activateWindow();
}

}  // namespace platform
