#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace platform {

// Runs one event handler. A failing runtime operation ends the handler at that step (the steps
// before it stay done); the failure is told to the teacher and the program keeps running. No
// exception ever crosses Qt's event loop.
void Dispatch(const std::function<void()>& handler);
// The same for a handler of `window`: what the handler opens (a window, a message box) belongs
// to that window and opens on its screen.
void Dispatch(QWidget* window, const std::function<void()>& handler);

// The window whose handler runs now (the innermost one), or null outside any window's handler.
QWidget* HandlerWindow();

// Connects a control's notification to a window's handler, run through Dispatch. The handler
// takes the notification's arguments, or none.
template <class Sender, class Signal, class Window, class... Args>
void OnEvent(Sender* sender, Signal signal, Window* window, void (Window::*handler)(Args...)) {
    QObject::connect(sender, signal, window, [window, handler](Args... args) {
        Dispatch(window, [&] { (window->*handler)(args...); });
    });
}

}  // namespace platform
