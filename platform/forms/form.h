#pragma once

#include <QAccessible>
#include <QLatin1String>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <span>

#include "platform/forms/placement.h"
#include "platform/look/design.h"

class QCloseEvent;
class QKeyEvent;
class QPaintEvent;

namespace platform {

// A window's own design: a borderless skin whose whole face is one picture.
struct FormDesign {
    const char* name = nullptr;     // designer name, also the key of the default instance
    const char* caption = nullptr;  // title text (taskbar, window manager)
    int width = 0, height = 0;      // client area in twips
    const char* picture = nullptr;  // background, drawn unscaled at the top-left corner
    bool showInTaskbar = false;
    std::span<const ControlDesign> controls;
    // What screen readers and window lists meet: a frame, a dialog or an alert.
    QAccessible::Role role = QAccessible::Dialog;
};

// Base of every window of the program: built from its design table, centred on the primary screen
// when created (Forms moves it onto its owner's screen when it opens), and loaded and unloaded
// through its default instance (Forms).
class Form : public QWidget {
    Q_OBJECT
  public:
    explicit Form(const FormDesign& design);

    // Runs once when the default instance is created, before the window is first shown.
    virtual void Form_Load() {}

    bool showInTaskbar() const { return showInTaskbar_; }
    QAccessible::Role accessibleRole() const { return role_; }

  protected:
    template <class Control>
    Control* control(const char* name) const {
        return findChild<Control*>(QLatin1String(name));
    }

    void paintEvent(QPaintEvent* event) override;
    // From the first show on, the window keeps its size and its pointers on every screen.
    void showEvent(QShowEvent* event) override;
    // Escape clicks the window's cancel control, as the designer's Cancel button has it.
    void keyPressEvent(QKeyEvent* event) override;
    // Closed from outside (the window manager): unloaded, and no handler of ours runs.
    void closeEvent(QCloseEvent* event) override;

  private:
    // The hand over the clickable controls, drawn for the density of `screen`.
    void UseHandPointersOf(const QScreen& screen);

    const char* picture_;
    bool showInTaskbar_;
    QAccessible::Role role_;
    QWidget* cancel_;
};

}  // namespace platform
