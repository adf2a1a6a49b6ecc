#pragma once

#include <QLabel>

#include "platform/controls/click_tracker.h"

namespace platform {

// A transparent label: only its text is drawn, yet it takes the mouse over its whole rectangle.
class Label : public QLabel {
    Q_OBJECT
  public:
    explicit Label(QWidget* parent);

  signals:
    void Click();
    void MouseDown();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    ClickTracker click_;
};

}  // namespace platform
