#include "platform/forms/form.h"

#include <QCloseEvent>
#include <QPainter>
#include <QScreen>
#include <QString>

#include "platform/controls/keyboard_button.h"
#include "platform/forms/accessible_form.h"
#include "platform/forms/build_controls.h"
#include "platform/forms/forms.h"
#include "platform/forms/screen_follower.h"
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
    CentreOnScreenOf(*this, nullptr);
}

void Form::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawPicture(painter, {0, 0}, picture_, PictureEdges::FillPixels);
}

void Form::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FollowScreens(*this, [this](QScreen& screen) { UseHandPointersOf(screen); });
    if (const QScreen* current = screen())
        UseHandPointersOf(*current);
}

void Form::UseHandPointersOf(const QScreen& screen) {
    const QCursor hand = HandPointer(&screen);
    // The hand is the only cursor of the skin drawn from a picture.
    for (QWidget* control : findChildren<QWidget*>()) {
        if (control->testAttribute(Qt::WA_SetCursor) &&
            control->cursor().shape() == Qt::BitmapCursor &&
            control->cursor().pixmap().cacheKey() != hand.pixmap().cacheKey())
            control->setCursor(hand);
    }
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
