#include "platform/forms/late_binding.h"

#include <QMetaProperty>
#include <QObject>
#include <QString>

#include "platform/core/runtime_error.h"

namespace platform {

void SetDefaultProperty(QObject& control, const QVariant& value) {
    const QMetaProperty property = control.metaObject()->userProperty();
    if (!property.isValid() || !property.isWritable())
        throw RuntimeError(QStringLiteral("无法设置 %1：没有这个设置。").arg(control.objectName()));
    if (!property.write(&control, value))
        throw RuntimeError(
            QStringLiteral("无法设置 %1：%2 不能用。").arg(control.objectName(), value.toString()));
}

}  // namespace platform
