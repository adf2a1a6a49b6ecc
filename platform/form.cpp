#include "platform/form.h"

#include <QCloseEvent>
#include <QPainter>
#include <QScreen>

#include "platform/forms.h"
#include "platform/pictures.h"

namespace platform {

Form::Form(const FormSpec& spec)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      picture_(spec.picture),
      showInTaskbar_(spec.showInTaskbar) {
    setObjectName(QLatin1String(spec.name));
    setWindowTitle(QString::fromUtf8(spec.caption));
    setFixedSize(Pixels(spec.width), Pixels(spec.height));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tooltips of the skin's labels show even when another window is active.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    BuildControls(this, spec.controls);
    if (const QScreen* current = screen())
        move(current->availableGeometry().center() - rect().center());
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
