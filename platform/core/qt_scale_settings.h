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

// How many times its size a window is drawn at: QT_SCALE_FACTOR times the largest factor of
// QT_SCREEN_SCALE_FACTORS or, without one, the font resolution (`dpi`: QT_FONT_DPI, or the X
// resource Xft.dpi that it overrides; 0 for none) over 96.
double WindowScale(QByteArrayView scale, QByteArrayView screens, int dpi);

// Removes QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS and QT_FONT_DPI from this process when they
// hold a value that is not usable, with a warning on stderr; sets QT_FONT_DPI to 96 in place of
// the display's font resolution `displayDpi` (Xft.dpi, 0 for none) when that is out of the same
// range; and removes QT_SCALE_FACTOR when the windows would be drawn at more than 8 times their
// size with it (WindowScale). Call it before the QApplication is constructed.
void DropUnusableScaleSettings(int displayDpi = 0);

}  // namespace platform
