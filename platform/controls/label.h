#pragma once

#include <QLabel>

#include "platform/controls/click_tracker.h"

class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QPointingDevice;
class QWidget;

namespace platform {

// A transparent label: only its text is drawn, yet it takes the mouse over its whole rectangle.
// A label that acts is reached with Tab and pressed with Space or Enter as well. A caption drawn
// for another control belongs to that control: the keyboard and screen readers skip it.
class Label : public QLabel {
    Q_OBJECT
  public:
    explicit Label(QWidget* parent);

    void MarkAsCaption() { caption_ = true; }
    bool isCaption() const { return caption_; }

  signals:
    void Click();
    // A press of any mouse button (or a finger), with the place on the screen where it landed
    // and the device that made it.
    void MouseDown(Qt::MouseButton button, QPoint globalPosition, const QPointingDevice* device);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    ClickTracker click_{*this};
    bool caption_ = false;
};

}  // namespace platform
