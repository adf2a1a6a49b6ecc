#pragma once

#include <QString>

namespace platform {

// One value of the program's settings (organisation, application). The machine's places come
// first and the user's last: where an administrator set the value, the user's own is not read.
struct AppSetting {
    enum class State {
        Absent,      // in no settings store
        Found,       // value holds it
        Unreadable,  // a store that exists could not be read, cannot be trusted (another user's
                     // file) or holds the value as something other than text: what it says is
                     // unknown
    };
    State state = State::Absent;
    QString value;
};

// Linux: "<organisation>/<application>.conf" in the administrator's folder, built in
// (CHENGLING_SYSTEM_CONFIG_DIR, by default /etc/xdg) and never taken from the environment, then in
// the user's $XDG_CONFIG_HOME (default ~/.config); a file owned by neither the user nor root is
// not trusted. Windows, in the 64-bit registry view: HKLM\SOFTWARE\Policies\<organisation>\
// <application> (Group Policy), then HKLM\Software\<organisation>\<application>, then the same
// under HKCU.
AppSetting ReadAppSetting(const QString& organisation, const QString& application,
                          const QString& key);

}  // namespace platform
