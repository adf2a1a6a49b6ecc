#include "platform/controls/label.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/controls/keyboard_button.h"

namespace platform {

Label::Label(QWidget* parent) : QLabel(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setWordWrap(true);
    setFocusPolicy(Qt::NoFocus);
}

void Label::mousePressEvent(QMouseEvent* event) {
    click_.Press(*event);
    event->accept();
    emit MouseDown(event->button(), event->globalPosition().toPoint(), event->pointingDevice());
}

void Label::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (click_.Release(*event, rect()))
        emit Click();
}

// A press all the same for the drag strip: a quick second press drags as the first one does.
void Label::mouseDoubleClickEvent(QMouseEvent* event) {
    click_.DoubleClick(*event);
    event->accept();
    emit MouseDown(event->button(), event->globalPosition().toPoint(), event->pointingDevice());
}

void Label::keyPressEvent(QKeyEvent* event) {
    if (!IsPressKey(*event))
        return QLabel::keyPressEvent(event);
    event->accept();
    emit Click();
}

void Label::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    QPainter painter(this);
    DrawFocusCue(painter, *this);
}

}  // namespace platform
