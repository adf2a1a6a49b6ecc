#include "platform/controls/click_tracker.h"

#include <QPointer>

namespace platform {

namespace {

// The control that took the last left release; gone with it.
QPointer<const QObject>& LastReleased() {
    static QPointer<const QObject> control;
    return control;
}

}  // namespace

void NoteLeftRelease(const QObject& control) {
    LastReleased() = &control;
}

bool IsSecondClickOn(const QObject& control) {
    return LastReleased() == &control;
}

}  // namespace platform
