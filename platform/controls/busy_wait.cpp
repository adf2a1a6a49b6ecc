#include "platform/controls/busy_wait.h"

#include <QCoreApplication>
#include <QInputEvent>

#include "platform/controls/picture_button.h"

namespace platform {

namespace {

bool IsPointerInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
    }
}

// Drops every click and tap stamped up to `end` on the window system's clock, and goes away at
// the first one stamped later. The clock is 32 bits wide on X11 and Windows and wraps.
class DropPointerInputUntil : public QObject {
  public:
    DropPointerInputUntil(QObject& owner, quint64 end) : QObject(&owner), end_(end) {
        QCoreApplication::instance()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (!IsPointerInput(event->type()))
            return false;
        const auto since = static_cast<qint32>(
            static_cast<quint32>(static_cast<QInputEvent*>(event)->timestamp()) -
            static_cast<quint32>(end_));
        if (since > 0) {
            QCoreApplication::instance()->removeEventFilter(this);
            deleteLater();
            return false;
        }
        // Taken, so that Qt makes no mouse events of an unanswered touch.
        event->accept();
        return true;
    }

  private:
    quint64 end_;
};

}  // namespace

BusyWait::BusyWait(PictureButton& button) : button_(button), start_(button.lastInputTime()) {
    clock_.start();
    button_.SetBusy(true);
}

BusyWait::~BusyWait() {
    button_.SetBusy(false);
    new DropPointerInputUntil(*button_.window(), start_ + clock_.elapsed());
}

}  // namespace platform
