#include "platform/forms/runtime.h"

#include <QtGlobal>

namespace platform {

namespace {
Runtime* current = nullptr;
}

Runtime& runtime() {
    Q_ASSERT_X(current, "platform::runtime", "no runtime installed");
    return *current;
}

void setRuntime(Runtime* runtime) {
    current = runtime;
}

}  // namespace platform
