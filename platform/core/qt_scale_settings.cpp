#include "platform/core/qt_scale_settings.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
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

double Factor(QByteArrayView text) {
    return text.toByteArray().trimmed().toDouble();
}

// The largest factor of QT_SCREEN_SCALE_FACTORS, 0 when it names none.
double LargestScreenFactor(QByteArrayView text) {
    double largest = 0;
    for (const QByteArray& entry : text.toByteArray().split(';')) {
        const qsizetype equals = entry.lastIndexOf('=');
        if (!entry.trimmed().isEmpty())
            largest = std::max(largest, Factor(equals < 0 ? entry : entry.mid(equals + 1)));
    }
    return largest;
}

}  // namespace

double WindowScale(QByteArrayView scale, QByteArrayView screens, int dpi) {
    const double screen = LargestScreenFactor(screens);
    // A factor for the screen takes the place of the one from the resolution.
    return (scale.trimmed().isEmpty() ? 1.0 : Factor(scale)) *
           (screen > 0 ? screen : double(dpi > 0 ? dpi : kBaseDpi) / kBaseDpi);
}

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

void DropUnusableScaleSettings(int displayDpi) {
    const QByteArray factorRule = QByteArray("each scale factor must be a number from ") +
                                  QByteArray::number(kSmallestScale) + " to " +
                                  QByteArray::number(kLargestScale);
    DropIfUnusable("QT_SCALE_FACTOR", IsUsableScaleFactor, factorRule);
    DropIfUnusable("QT_SCREEN_SCALE_FACTORS", AreUsableScreenScaleFactors, factorRule);
    const QByteArray dpiRule = QByteArray("the font resolution must be a whole number from ") +
                               QByteArray::number(int(kSmallestScale * kBaseDpi)) + " to " +
                               QByteArray::number(int(kLargestScale * kBaseDpi));
    DropIfUnusable("QT_FONT_DPI", IsUsableFontDpi, dpiRule);
    // QT_FONT_DPI takes the place of the display's resolution: it stands in for one out of range.
    int dpi = qEnvironmentVariableIntValue("QT_FONT_DPI");
    if (dpi == 0 && displayDpi != 0) {
        dpi = displayDpi;
        if (!IsUsableFontDpi(QByteArray::number(displayDpi))) {
            std::fprintf(stderr, "chengling: ignoring the X resource Xft.dpi: %d: %s\n", displayDpi,
                         dpiRule.constData());
            dpi = kBaseDpi;
            qputenv("QT_FONT_DPI", QByteArray::number(dpi));
        }
    }
    // Each within its range, they still multiply: QT_SCALE_FACTOR=8 with QT_FONT_DPI=768 drew
    // windows of 32,640 pixels and gigabytes to paint them. The global factor goes first.
    const double scale =
        WindowScale(qgetenv("QT_SCALE_FACTOR"), qgetenv("QT_SCREEN_SCALE_FACTORS"), dpi);
    if (scale > kLargestScale) {
        std::fprintf(stderr,
                     "chengling: ignoring QT_SCALE_FACTOR=%s: with QT_SCREEN_SCALE_FACTORS or "
                     "the font resolution it scales the windows by %g, more than %g\n",
                     qgetenv("QT_SCALE_FACTOR").constData(), scale, kLargestScale);
        qunsetenv("QT_SCALE_FACTOR");
    }
}

}  // namespace platform
