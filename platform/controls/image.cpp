#include "platform/controls/image.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/look/pictures.h"

namespace platform {

Image::Image(QWidget* parent, const char* picture) : QWidget(parent), picture_(picture) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void Image::paintEvent(QPaintEvent*) {
    if (!picture_)
        return;
    QPainter painter(this);
    DrawPicture(painter, {0, 0}, picture_);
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

}  // namespace platform
