#pragma once

#include <QVariant>

class QObject;

namespace platform {

// Sets the default property of a control (property number 0, such as Value of an option
// button) without knowing its class. Throws RuntimeError when the control has no default
// property or refuses the value.
void SetDefaultProperty(QObject& control, const QVariant& value);

}  // namespace platform
