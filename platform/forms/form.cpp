#include "platform/forms/form.h"

#include <QCloseEvent>
#include <QPainter>
#include <QScreen>

#include "platform/forms/forms.h"
#include "platform/look/pictures.h"

namespace platform {

Form::Form(const FormDesign& design)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      picture_(design.picture),
      showInTaskbar_(design.showInTaskbar) {
    setObjectName(QLatin1String(design.name));
    setWindowTitle(QString::fromUtf8(design.caption));
    // The skin's windows have no window icon; the main window sets its own.
    setWindowIcon(NoIcon());
    setFixedSize(Pixels(design.width), Pixels(design.height));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tooltips of the skin's labels show even when another window is active.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    BuildControls(this, design.controls);
    if (const QScreen* current = screen())
        move(current->availableGeometry().center() - rect().center());
}

void Form::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawPicture(painter, {0, 0}, picture_, PictureEdges::FillPixels);
}

void Form::closeEvent(QCloseEvent* event) {
    event->ignore();
    forms().Unload(*this);
}

}  // namespace platform
