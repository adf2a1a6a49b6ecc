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
    const wchar_t* rootName;
    QString path;
};

// One registry place: Found with its text, Absent when the key or the value is not there (Group
// Policy leaves the key behind when it takes its value away), and Unreadable for anything else, a
// value that is not text included (a number or a list is no digest, and guessing what it meant
// could turn a master password back on).
SettingPlace ReadPlace(const Place& place, const QString& key, QString& value) {
    const QString shown = QString::fromWCharArray(place.rootName) + u'\\' + place.path;
    const QString off = QStringLiteral("，主密码因此停用");
    HKEY handle = nullptr;
    // The 64-bit view, whichever one the program was built for: administrators set the value
    // with the 64-bit reg and regedit.
    LSTATUS status =
        RegOpenKeyExW(place.root, Wide(place.path), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &handle);
    if (status == ERROR_FILE_NOT_FOUND)
        return {shown, AppSetting::State::Absent, QStringLiteral("没有这个注册表项")};
    if (status != ERROR_SUCCESS) {
        return {shown, AppSetting::State::Unreadable,
                QStringLiteral("无法打开这个注册表项（错误 %1）%2").arg(status).arg(off)};
    }
    SettingPlace result{shown, AppSetting::State::Unreadable,
                        QStringLiteral("无法读取值 %1%2").arg(key, off)};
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
            result = {shown, AppSetting::State::Absent,
                      QStringLiteral("注册表项中没有值 %1").arg(key)};
        } else if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
            // The stored text may or may not end with its zero character.
            QString text = QString::fromWCharArray(data.data(), bytes / sizeof(wchar_t));
            while (text.endsWith(QChar::Null))
                text.chop(1);
            value = text;
            result = {shown, AppSetting::State::Found,
                      QStringLiteral("值 %1 是字符串（REG_SZ）").arg(key)};
        } else if (status == ERROR_SUCCESS) {
            result = {shown, AppSetting::State::Unreadable,
                      QStringLiteral("值 %1 不是字符串（REG_SZ），而是类型 %2%3")
                          .arg(key)
                          .arg(type)
                          .arg(off)};
        }
        break;
    }
    RegCloseKey(handle);
    return result;
}

}  // namespace

AppSettingReading ExamineAppSetting(const QString& organisation, const QString& application,
                                    const QString& key) {
    const QString name = organisation + u'\\' + application;
    const Place places[] = {
        {HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE", QStringLiteral("SOFTWARE\\Policies\\") + name},
        {HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE", QStringLiteral("Software\\") + name},
        {HKEY_CURRENT_USER, L"HKEY_CURRENT_USER", QStringLiteral("Software\\") + name},
    };
    AppSettingReading reading;
    for (const Place& place : places) {
        if (reading.setting.state != AppSetting::State::Absent) {
            reading.places.push_back({QString::fromWCharArray(place.rootName) + u'\\' + place.path,
                                      AppSetting::State::Absent,
                                      QStringLiteral("前面的位置已经决定，未读取")});
            continue;
        }
        QString value;
        reading.places.push_back(ReadPlace(place, key, value));
        reading.setting = {reading.places.back().state, value};
    }
    return reading;
}

AppSetting ReadAppSetting(const QString& organisation, const QString& application,
                          const QString& key) {
    return ExamineAppSetting(organisation, application, key).setting;
}

}  // namespace platform
