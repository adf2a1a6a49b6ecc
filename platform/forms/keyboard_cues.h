#pragma once

#include <QObject>

class QEvent;
class QWidget;

namespace platform {

// The focus cue shows in a window once the teacher works it with the keys, and in each window
// that the keys open or bring back; a teacher who uses the mouse alone never sees one.
class KeyboardCues : public QObject {
  public:
    KeyboardCues();

    // The window is shown or restored now: it shows the cue when the keys were the last input.
    void Carry(QWidget& window) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool keys_ = false;
};

}  // namespace platform
