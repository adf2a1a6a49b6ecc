#include "platform/late_binding.h"

#include <QMetaProperty>
#include <QObject>

#include "platform/runtime_error.h"

namespace platform {

void SetDefaultProperty(QObject& control, const QVariant& value) {
    const QMetaProperty property = control.metaObject()->userProperty();
    if (!property.isValid() || !property.isWritable())
        throw RuntimeError(
            QStringLiteral("控件 %1 没有可设置的默认属性。").arg(control.objectName()));
    if (!property.write(&control, value))
        throw RuntimeError(
            QStringLiteral("控件 %1 不接受值 %2。").arg(control.objectName(), value.toString()));
}

}  // namespace platform
