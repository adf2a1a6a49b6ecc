#pragma once

#include <QObject>
#include <functional>

namespace platform {

// Runs one event handler. A failing runtime operation ends the handler at that step (the steps
// before it stay done); the failure is told to the teacher and the program keeps running. No
// exception ever crosses Qt's event loop.
void Dispatch(const std::function<void()>& handler);

// Connects a control's notification to a window's handler, run through Dispatch. The handler
// takes the notification's arguments, or none.
template <class Sender, class Signal, class Window, class... Args>
void OnEvent(Sender* sender, Signal signal, Window* window, void (Window::*handler)(Args...)) {
    QObject::connect(sender, signal, window, [window, handler](Args... args) {
        Dispatch([&] { (window->*handler)(args...); });
    });
}

}  // namespace platform
