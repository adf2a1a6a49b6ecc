#include "platform/core/app_setting.h"

#include <windows.h>

#include <vector>

namespace platform {

namespace {

const wchar_t* Wide(const QString& text) {
    return reinterpret_cast<const wchar_t*>(text.utf16());
}

struct Place {
    HKEY root;
    QString path;
};

// One registry place: Found with its text, Absent when the key or the value is not there, and
// Unreadable for anything else, a value that is not text included (a number or a list is no
// digest, and guessing what it meant could turn a master password back on).
AppSetting ReadPlace(const Place& place, const QString& key) {
    HKEY handle = nullptr;
    // The 64-bit view, whichever one the program was built for: administrators set the value
    // with the 64-bit reg and regedit.
    LSTATUS status =
        RegOpenKeyExW(place.root, Wide(place.path), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &handle);
    if (status == ERROR_FILE_NOT_FOUND)
        return {};
    if (status != ERROR_SUCCESS)
        return {AppSetting::State::Unreadable, {}};
    AppSetting result{AppSetting::State::Unreadable, {}};
    std::vector<wchar_t> data(256);
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD type = REG_NONE;
        DWORD bytes = DWORD(data.size() * sizeof(wchar_t));
        status = RegQueryValueExW(handle, Wide(key), nullptr, &type,
                                  reinterpret_cast<BYTE*>(data.data()), &bytes);
        if (status == ERROR_MORE_DATA) {
            // The value grew between the calls, or is larger than guessed.
            data.resize(bytes / sizeof(wchar_t) + 1);
            continue;
        }
        if (status == ERROR_FILE_NOT_FOUND) {
            result = {};
        } else if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
            // The stored text may or may not end with its zero character.
            QString text = QString::fromWCharArray(data.data(), bytes / sizeof(wchar_t));
            while (text.endsWith(QChar::Null))
                text.chop(1);
            result = {AppSetting::State::Found, text};
        }
        break;
    }
    RegCloseKey(handle);
    return result;
}

}  // namespace

AppSetting ReadAppSetting(const QString& organisation, const QString& application,
                          const QString& key) {
    const QString name = organisation + u'\\' + application;
    const Place places[] = {
        {HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Policies\\") + name},
        {HKEY_LOCAL_MACHINE, QStringLiteral("Software\\") + name},
        {HKEY_CURRENT_USER, QStringLiteral("Software\\") + name},
    };
    for (const Place& place : places) {
        const AppSetting setting = ReadPlace(place, key);
        if (setting.state != AppSetting::State::Absent)
            return setting;
    }
    return {};
}

}  // namespace platform
