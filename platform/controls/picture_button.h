#pragma once

#include <QAbstractButton>

#include "platform/look/picture_button_design.h"

class QEnterEvent;
class QEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QWidget;

namespace platform {

// A picture button: shows picturea, and pictrueb while the mouse is over it or while it is busy.
// A press and a release inside it, or Space or Enter while it has the focus, report a click; a
// double-click reports one. A finger lights it only while it touches.
class PictureButton : public QAbstractButton {
    Q_OBJECT
  public:
    PictureButton(QWidget* parent, const PictureButtonDesign& design);

    const PictureButtonDesign& design() const { return design_; }

    // Held in its lit picture, painted at once: the program may block right after.
    void SetBusy(bool busy);

  signals:
    void Click();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    PictureButtonDesign design_;
    bool hovered_ = false;
    bool busy_ = false;
};

}  // namespace platform
