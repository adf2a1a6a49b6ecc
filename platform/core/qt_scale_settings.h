#pragma once

#include <QByteArrayView>

namespace platform {

// A scale factor the windows can be drawn at: a number from 0.5 to 8. Qt takes any number, and
// a negative one crashes its painting, while zero, a huge one or "nan" gives an invisible window.
bool IsUsableScaleFactor(QByteArrayView text);

// QT_SCREEN_SCALE_FACTORS: factors separated by ';', each alone or after "screen=".
bool AreUsableScreenScaleFactors(QByteArrayView text);

// Removes QT_SCALE_FACTOR and QT_SCREEN_SCALE_FACTORS from this process when they hold a factor
// that is not usable, with a warning on stderr; call it before the QApplication is constructed.
void DropUnusableScaleSettings();

}  // namespace platform
