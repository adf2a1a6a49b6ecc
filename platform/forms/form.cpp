#include "platform/forms/form.h"

#include <QCloseEvent>
#include <QPainter>
#include <QScreen>
#include <QString>

#include <algorithm>

#include "platform/controls/keyboard_button.h"
#include "platform/forms/accessible_form.h"
#include "platform/forms/build_controls.h"
#include "platform/forms/forms.h"
#include "platform/look/pictures.h"

namespace platform {

Form::Form(const FormDesign& design)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      picture_(design.picture),
      showInTaskbar_(design.showInTaskbar),
      role_(design.role) {
    DescribeFormsForScreenReaders();
    setObjectName(QLatin1String(design.name));
    setWindowTitle(QString::fromUtf8(design.caption));
    // The skin's windows have no window icon; the main window sets its own.
    setWindowIcon(NoIcon());
    setFixedSize(Pixels(design.width), Pixels(design.height));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tooltips of the skin's labels show even when another window is active.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    cancel_ = BuildControls(this, design.controls).cancel;
    if (const QScreen* current = screen())
        move(CentredOn(current->availableGeometry(), size()));
}

QPoint CentredOn(const QRect& area, const QSize& size) {
    const QPoint centred = area.center() - QRect(QPoint(), size).center();
    return {std::max(centred.x(), area.left()), std::max(centred.y(), area.top())};
}

void Form::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawPicture(painter, {0, 0}, picture_, PictureEdges::FillPixels);
}

void Form::keyPressEvent(QKeyEvent* event) {
    if (cancel_ && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        ClickControl(*cancel_);
        return;
    }
    QWidget::keyPressEvent(event);
}

void Form::closeEvent(QCloseEvent* event) {
    event->ignore();
    forms().Unload(*this);
}

}  // namespace platform
