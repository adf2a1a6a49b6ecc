#include "platform/core/qt_scale_settings.h"

#include <QByteArray>
#include <QList>

#include <cmath>
#include <cstdio>

namespace platform {

namespace {

constexpr double kSmallestScale = 0.5;
constexpr double kLargestScale = 8;
// Qt's base resolution, at which a font resolution scales by 1.
constexpr int kBaseDpi = 96;

// rule: what a usable value is, for the warning.
void DropIfUnusable(const char* variable, bool (*usable)(QByteArrayView), const QByteArray& rule) {
    if (qEnvironmentVariableIsEmpty(variable))
        return;
    const QByteArray value = qgetenv(variable);
    if (usable(value))
        return;
    std::fprintf(stderr, "chengling: ignoring %s=%s: %s\n", variable, value.constData(),
                 rule.constData());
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

bool IsUsableFontDpi(QByteArrayView text) {
    bool ok = false;
    // Read as Qt reads it: decimal, or hexadecimal and octal with their prefixes.
    const int dpi = text.toByteArray().toInt(&ok, 0);
    return ok && dpi >= kSmallestScale * kBaseDpi && dpi <= kLargestScale * kBaseDpi;
}

void DropUnusableScaleSettings() {
    const QByteArray factorRule = QByteArray("each scale factor must be a number from ") +
                                  QByteArray::number(kSmallestScale) + " to " +
                                  QByteArray::number(kLargestScale);
    DropIfUnusable("QT_SCALE_FACTOR", IsUsableScaleFactor, factorRule);
    DropIfUnusable("QT_SCREEN_SCALE_FACTORS", AreUsableScreenScaleFactors, factorRule);
    DropIfUnusable("QT_FONT_DPI", IsUsableFontDpi,
                   QByteArray("the font resolution must be a whole number from ") +
                       QByteArray::number(int(kSmallestScale * kBaseDpi)) + " to " +
                       QByteArray::number(int(kLargestScale * kBaseDpi)));
}

}  // namespace platform
