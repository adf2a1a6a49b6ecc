#include "platform/controls/keyboard_button.h"

#include <QColor>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QWidget>

#include "platform/controls/image.h"
#include "platform/controls/label.h"
#include "platform/controls/picture_button.h"

namespace platform {

bool IsPressKey(const QKeyEvent& event) {
    const int key = event.key();
    return (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
           (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !event.isAutoRepeat();
}

void DrawFocusCue(QPainter& painter, const QWidget& control) {
    if (!control.hasFocus() || !control.window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    // White dots with dark gaps read on the blue plates and on the pale panels alike.
    const QRect cue = control.rect().adjusted(1, 1, -2, -2);
    painter.setPen(QPen(QColor(0, 0, 80), 1));
    painter.drawRect(cue);
    painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
    painter.drawRect(cue);
}

void ClickControl(QWidget& control) {
    if (auto* label = qobject_cast<Label*>(&control))
        emit label->Click();
    else if (auto* image = qobject_cast<Image*>(&control))
        emit image->Click();
    else if (auto* button = qobject_cast<PictureButton*>(&control))
        button->click();
}

}  // namespace platform
