#pragma once

#include <QWidget>

#include "platform/controls/click_tracker.h"

class QKeyEvent;
class QMouseEvent;
class QPaintEvent;

namespace platform {

// An image plate: its picture drawn unscaled at the top-left corner, or a bare click area. A
// plate that acts is reached with Tab and pressed with Space or Enter as well.
class Image : public QWidget {
    Q_OBJECT
  public:
    Image(QWidget* parent, const char* picture);

  signals:
    void Click();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    const char* picture_;
    ClickTracker click_{*this};
};

}  // namespace platform
