#pragma once

#include <QAbstractButton>

#include "platform/look/design.h"

namespace platform {

// Font of a picture button's caption, as the control stores it.
struct FontDescriptor {
    FontDesign face;  // name, size in points, weight, character set
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
};

// The picture button's own properties, with the names and types the control stores.
// Positions within the button are in twips.
struct PictureButtonDesign {
    qint32 _extentx = 0;  // width in HIMETRIC (0.01 mm)
    qint32 _extenty = 0;  // height in HIMETRIC
    const char* caption = "";
    const char* picturea = nullptr;  // picture name: :/art/<name>[@2x].pixels
    float capleft = 0;
    float captop = 0;
    float imgleft = 0;
    float imgtop = 0;
    const char* pictrueb = nullptr;  // shown while the mouse is over the button
    quint32 backcolor = 0;
    quint32 backs = 0;
    FontDescriptor font;
    quint32 forecolor = 0;
    qint32 fontmc = 0;
};

// A picture button: shows picturea, and pictrueb while the mouse is over it. A press and a
// release inside it, or Space or Enter while it has the focus, report a click; a double-click
// reports one.
class PictureButton : public QAbstractButton {
    Q_OBJECT
  public:
    PictureButton(QWidget* parent, const PictureButtonDesign& design);

    const PictureButtonDesign& design() const { return design_; }

  signals:
    void Click();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    PictureButtonDesign design_;
    bool hovered_ = false;
};

}  // namespace platform
