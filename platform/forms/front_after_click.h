#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QEvent;
class QWidget;
class QWindow;

namespace platform {

// Keeps the keyboard in the window that a click has just shown. The second click of a
// double-click lands on whatever lay under the first: the window below, which the window
// manager then raises over the new one, or the desktop, once the window below was minimised,
// which takes the keyboard. Either way the keyboard goes back to the window the click showed.
class FrontAfterClick : public QObject {
  public:
    FrontAfterClick();

    // A handler has shown the window.
    void Shown(QWidget& window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FocusChanged(QWindow* focus);

    QElapsedTimer sinceClick_;
    QPointer<QWidget> shown_;
};

}  // namespace platform
