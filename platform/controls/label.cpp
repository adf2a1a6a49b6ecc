#include "platform/controls/label.h"

#include <QMouseEvent>

namespace platform {

Label::Label(QWidget* parent) : QLabel(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setWordWrap(true);
    setFocusPolicy(Qt::NoFocus);
}

void Label::mousePressEvent(QMouseEvent* event) {
    click_.Press(*event);
    event->accept();
    emit MouseDown();
}

void Label::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (click_.Release(*event, rect()))
        emit Click();
}

}  // namespace platform
