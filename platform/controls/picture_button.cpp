#include "platform/controls/picture_button.h"

#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

#include "platform/controls/click_tracker.h"
#include "platform/controls/keyboard_button.h"
#include "platform/look/colors.h"
#include "platform/look/fonts.h"
#include "platform/look/pictures.h"

namespace platform {

namespace {

QPoint TwipsPoint(float left, float top) {
    return {qRound(left / kTwipsPerPixel), qRound(top / kTwipsPerPixel)};
}

QFont CaptionFont(const FontDescriptor& descriptor, const QFont& base) {
    QFont font = DesignFont(descriptor.face, base);
    font.setItalic(descriptor.italic);
    font.setUnderline(descriptor.underline);
    font.setStrikeOut(descriptor.strikethrough);
    return font;
}

}  // namespace

PictureButton::PictureButton(QWidget* parent, const PictureButtonDesign& design)
    : QAbstractButton(parent), design_(design) {
    // Reached with Tab, never by a click, so the mouse leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, &PictureButton::Click);
}

void PictureButton::SetBusy(bool busy) {
    busy_ = busy;
    repaint();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The back colour shows where the picture does not reach. At a fractional scale the device
    // pixels that the picture's edges cover only in part show the window's painting below, which
    // the pictures of this skin are cut from, never a line of back colour.
    QRegion back(rect());
    const char* picture =
        (hovered_ || busy_) && design_.pictrueb ? design_.pictrueb : design_.picturea;
    if (picture)
        back -= DrawPicture(painter, TwipsPoint(design_.imgleft, design_.imgtop), picture);
    for (const QRect& part : back)
        painter.fillRect(part, OleColor(design_.backcolor));
    const QString caption = QString::fromUtf8(design_.caption);
    if (!caption.isEmpty()) {
        painter.setFont(CaptionFont(design_.font, font()));
        painter.setPen(OleColor(design_.forecolor));
        painter.drawText(QRect(TwipsPoint(design_.capleft, design_.captop), size()),
                         Qt::AlignLeft | Qt::AlignTop, caption);
    }
    DrawFocusCue(painter, *this);
}

void PictureButton::keyPressEvent(QKeyEvent* event) {
    // Space is the button's own key; Enter presses the focused button too.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// A lifted finger leaves the pointer where it touched, and no leave follows: the hover ends here,
// before the click's handler runs.
void PictureButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->pointingDevice() &&
        event->pointingDevice()->type() == QInputDevice::DeviceType::TouchScreen) {
        hovered_ = false;
        update();
    }
    if (event->button() == Qt::LeftButton)
        NoteLeftRelease(*this);
    QAbstractButton::mouseReleaseEvent(event);
}

// The second press of a double-click does not press the button again; a press that Qt took for
// one after a click elsewhere does (see ClickTracker).
void PictureButton::mouseDoubleClickEvent(QMouseEvent* event) {
    if (IsSecondClickOn(*this))
        event->accept();
    else
        QAbstractButton::mouseDoubleClickEvent(event);
}

void PictureButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace platform
