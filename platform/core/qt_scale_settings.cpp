#include "platform/core/qt_scale_settings.h"

#include <QByteArray>
#include <QList>

#include <cmath>
#include <cstdio>

namespace platform {

namespace {

constexpr double kSmallestScale = 0.5;
constexpr double kLargestScale = 8;

void DropIfUnusable(const char* variable, bool (*usable)(QByteArrayView)) {
    if (qEnvironmentVariableIsEmpty(variable))
        return;
    const QByteArray value = qgetenv(variable);
    if (usable(value))
        return;
    std::fprintf(stderr,
                 "chengling: ignoring %s=%s: each scale factor must be a number from %g to %g\n",
                 variable, value.constData(), kSmallestScale, kLargestScale);
    qunsetenv(variable);
}

}  // namespace

bool IsUsableScaleFactor(QByteArrayView text) {
    bool ok = false;
    const double factor = text.toByteArray().trimmed().toDouble(&ok);
    return ok && std::isfinite(factor) && factor >= kSmallestScale && factor <= kLargestScale;
}

bool AreUsableScreenScaleFactors(QByteArrayView text) {
    for (const QByteArray& entry : text.toByteArray().split(';')) {
        if (entry.trimmed().isEmpty())
            continue;
        const qsizetype equals = entry.lastIndexOf('=');
        if (!IsUsableScaleFactor(equals < 0 ? entry : entry.mid(equals + 1)))
            return false;
    }
    return true;
}

void DropUnusableScaleSettings() {
    DropIfUnusable("QT_SCALE_FACTOR", IsUsableScaleFactor);
    DropIfUnusable("QT_SCREEN_SCALE_FACTORS", AreUsableScreenScaleFactors);
}

}  // namespace platform
