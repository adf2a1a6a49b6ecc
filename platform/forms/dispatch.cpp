#include "platform/forms/dispatch.h"

#include <QString>
#include <exception>

#include "platform/core/runtime_error.h"
#include "platform/forms/runtime.h"

namespace platform {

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

}  // namespace platform
