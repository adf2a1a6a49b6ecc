#pragma once

#include <QByteArrayView>

namespace platform {

// A scale factor the windows can be drawn at: a number from 0.5 to 8. Qt takes any number, and
// a negative one crashes its painting, while zero, a huge one or "nan" gives an invisible window.
bool IsUsableScaleFactor(QByteArrayView text);

// QT_SCREEN_SCALE_FACTORS: factors separated by ';', each alone or after "screen=".
bool AreUsableScreenScaleFactors(QByteArrayView text);

// QT_FONT_DPI, which scales the windows as a factor of it over 96 does: a whole number from 48 to
// 768, the same range. Qt takes any positive number; a huge one gives windows far larger than any
// screen, and hundreds of megabytes to paint them.
bool IsUsableFontDpi(QByteArrayView text);

// Removes QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS and QT_FONT_DPI from this process when they
// hold a value that is not usable, with a warning on stderr; call it before the QApplication is
// constructed.
void DropUnusableScaleSettings();

}  // namespace platform
