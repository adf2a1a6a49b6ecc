#pragma once

#include <QObject>
#include <functional>

namespace platform {

// Runs one event handler. A failing runtime operation ends the handler at that step (the steps
// before it stay done); the failure is told to the teacher and the program keeps running. No
// exception ever crosses Qt's event loop.
void Dispatch(const std::function<void()>& handler);

// Connects a control's notification to a window's handler, run through Dispatch.
template <class Sender, class Signal, class Window>
void OnEvent(Sender* sender, Signal signal, Window* window, void (Window::*handler)()) {
    QObject::connect(sender, signal, window,
                     [window, handler] { Dispatch([window, handler] { (window->*handler)(); }); });
}

}  // namespace platform
