#include "platform/forms/screen_follower.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace platform {

namespace {

constexpr QLatin1String kName("screenFollower");

class ScreenFollower final : public QObject {
  public:
    ScreenFollower(QWidget& window, std::function<void(QScreen&)> moved)
        : QObject(&window), window_(window), moved_(std::move(moved)) {
        setObjectName(kName);
        connect(window.windowHandle(), &QWindow::screenChanged, this,
                &ScreenFollower::ScreenChanged);
        window.installEventFilter(this);
    }

  protected:
    // A minimised window renews its size once it is restored.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange && renewWhenRestored_ &&
            !window_.isMinimized()) {
            renewWhenRestored_ = false;
            RenewFixedSize();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    void ScreenChanged(QScreen* screen) {
        if (!screen)
            return;
        // Resizing a minimised window restores it (Qt 6.4 on X11), and the restored window takes
        // the keyboard from the one the teacher is using.
        if (window_.isMinimized())
            renewWhenRestored_ = true;
        else
            RenewFixedSize();
        if (moved_)
            moved_(*screen);
    }

    // The limits go out to the window system again only when they change: cleared first, then
    // set anew, they go out in the new screen's device pixels, and the window manager lets the
    // window take its logical size there.
    void RenewFixedSize() {
        const QSize minimum = window_.minimumSize();
        const QSize maximum = window_.maximumSize();
        if (minimum != maximum)
            return;
        QWindow* handle = window_.windowHandle();
        handle->setMinimumSize(QSize(0, 0));
        handle->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        handle->setMinimumSize(minimum);
        handle->setMaximumSize(maximum);
        handle->resize(minimum);
    }

    QWidget& window_;
    std::function<void(QScreen&)> moved_;
    bool renewWhenRestored_ = false;
};

}  // namespace

void FollowScreens(QWidget& window, std::function<void(QScreen&)> moved) {
    if (!window.windowHandle() || window.findChild<QObject*>(kName, Qt::FindDirectChildrenOnly))
        return;
    new ScreenFollower(window, std::move(moved));
}

}  // namespace platform
