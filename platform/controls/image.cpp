#include "platform/controls/image.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/controls/keyboard_button.h"
#include "platform/look/pictures.h"

namespace platform {

Image::Image(QWidget* parent, const char* picture) : QWidget(parent), picture_(picture) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void Image::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (picture_)
        DrawPicture(painter, {0, 0}, picture_);
    DrawFocusCue(painter, *this);
}

void Image::mousePressEvent(QMouseEvent* event) {
    click_.Press(*event);
    event->accept();
}

void Image::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (click_.Release(*event, rect()))
        emit Click();
}

void Image::mouseDoubleClickEvent(QMouseEvent* event) {
    click_.DoubleClick(*event);
    event->accept();
}

void Image::keyPressEvent(QKeyEvent* event) {
    if (!IsPressKey(*event))
        return QWidget::keyPressEvent(event);
    event->accept();
    emit Click();
}

}  // namespace platform
