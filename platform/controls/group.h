#pragma once

#include <QWidget>

namespace platform {

// Options that belong together, such as the four models: draws nothing, and is announced by
// its name when the focus enters it.
class Group : public QWidget {
    Q_OBJECT
  public:
    explicit Group(QWidget* parent) : QWidget(parent) {}
};

}  // namespace platform
