#include "platform/forms/form.h"

#include <QCloseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

#include "platform/forms/forms.h"
#include "platform/look/pictures.h"

namespace platform {

Form::Form(const FormDesign& design)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      picture_(design.picture),
      showInTaskbar_(design.showInTaskbar) {
    setObjectName(QLatin1String(design.name));
    setWindowTitle(QString::fromUtf8(design.caption));
    setFixedSize(Pixels(design.width), Pixels(design.height));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tooltips of the skin's labels show even when another window is active.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    BuildControls(this, design.controls);
    if (const QScreen* current = screen())
        move(CentredOn(current->availableGeometry(), size()));
}

QPoint CentredOn(const QRect& area, const QSize& size) {
    const QPoint centred = area.center() - QRect(QPoint(), size).center();
    return {std::max(centred.x(), area.left()), std::max(centred.y(), area.top())};
}

void Form::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, Picture(picture_, devicePixelRatioF()));
}

void Form::closeEvent(QCloseEvent* event) {
    event->ignore();
    forms().Unload(*this);
}

}  // namespace platform
