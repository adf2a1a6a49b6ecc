#include "platform/core/qt_platform_choice.h"

namespace platform {

// Windows has one windowing system: Qt's own choice stands.
QByteArray ChooseQtPlatform(const QByteArray&, const QByteArray&, const QByteArray&) {
    return {};
}

void UseChosenQtPlatform() {}

}  // namespace platform
