#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QEvent;
class QScreen;
class QWidget;

namespace platform {

// Brings the program's shown windows back onto the screens when a screen goes or moves (a
// projector unplugged, a lid closed, a new arrangement): each window that no longer stands wholly
// on a screen goes onto the nearest one (KeepOnScreens). A minimised window stays minimised and
// is looked at again when it is restored.
class ScreenKeeper : public QObject {
  public:
    ScreenKeeper();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Watch(QScreen* screen);
    void ScreensChanged();
    void KeepAllOnScreens();

    QTimer settle_;
    QElapsedTimer sinceChange_;
    // Minimised when the screens changed: looked at when restored.
    QList<QPointer<QWidget>> minimised_;
};

}  // namespace platform
