#pragma once

#include <QString>

namespace platform {

// One value of the program's settings (organisation, application), the user's before the
// system's.
struct AppSetting {
    enum class State {
        Absent,      // in no settings store
        Found,       // value holds it
        Unreadable,  // a store that exists could not be read: what it says is unknown
    };
    State state = State::Absent;
    QString value;
};

AppSetting ReadAppSetting(const QString& organisation, const QString& application,
                          const QString& key);

}  // namespace platform
