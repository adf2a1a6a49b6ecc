#include "platform/forms/dispatch.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <utility>

#include "platform/core/runtime_error.h"
#include "platform/forms/runtime.h"

namespace platform {

namespace {

// A handler may open a modal box whose event loop runs another window's handler: each one puts
// back the window it found.
QPointer<QWidget> handlerWindow;

class HandlerOf {
  public:
    explicit HandlerOf(QWidget* window) : outer_(std::exchange(handlerWindow, window)) {}
    HandlerOf(const HandlerOf&) = delete;
    HandlerOf& operator=(const HandlerOf&) = delete;
    ~HandlerOf() { handlerWindow = outer_; }

  private:
    QPointer<QWidget> outer_;
};

}  // namespace

void Dispatch(const std::function<void()>& handler) {
    QString failure;
    try {
        handler();
        return;
    } catch (const RuntimeError& error) {
        failure = error.message();
    } catch (const std::exception& error) {
        failure = QStringLiteral("操作失败：%1").arg(QString::fromLocal8Bit(error.what()));
    }
    // Telling the teacher must not itself let an exception escape into the event loop.
    try {
        runtime().MsgBox(failure);
    } catch (...) {
        qWarning("%s", qUtf8Printable(failure));
    }
}

void Dispatch(QWidget* window, const std::function<void()>& handler) {
    const HandlerOf scope(window);
    Dispatch(handler);
}

QWidget* HandlerWindow() {
    return handlerWindow.data();
}

}  // namespace platform
