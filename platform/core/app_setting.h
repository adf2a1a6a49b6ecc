#pragma once

#include <QString>

#include <vector>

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

// What one place holds, for the administrator who wants to know why the value is what it is.
struct SettingPlace {
    QString place;  // as the system names it: a file's path, a registry key
    // Found: the value comes from here. Unreadable: this place decides that the value is unknown.
    // Absent: nothing here counts, or an earlier place decided and this one was not read.
    AppSetting::State state = AppSetting::State::Absent;
    QString reason;  // why, in the administrator's words (Chinese)
};

// The value and every place in the order they are read, the places after the deciding one too.
struct AppSettingReading {
    AppSetting setting;
    std::vector<SettingPlace> places;
};

// Linux: "<organisation>/<application>.conf" in the administrator's folder, built in
// (CHENGLING_SYSTEM_CONFIG_DIR, by default /etc/xdg) and never taken from the environment, then in
// the user's $XDG_CONFIG_HOME (default ~/.config); a file owned by neither the user nor root is
// not trusted. Anything the administrator put at their place (the folder, the file, a link to
// either) decides: where it does not hold the key as text in [General], the value is Unreadable.
// Windows, in the 64-bit registry view: HKLM\SOFTWARE\Policies\<organisation>\<application>
// (Group Policy), then HKLM\Software\<organisation>\<application>, then the same under HKCU; a
// value of a type other than text is Unreadable.
AppSettingReading ExamineAppSetting(const QString& organisation, const QString& application,
                                    const QString& key);

// The value alone, as ExamineAppSetting finds it.
AppSetting ReadAppSetting(const QString& organisation, const QString& application,
                          const QString& key);

}  // namespace platform
