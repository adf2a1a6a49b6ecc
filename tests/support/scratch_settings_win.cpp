#include "scratch_settings.h"

#include <QRandomGenerator>

#include <windows.h>

namespace {

const wchar_t* Wide(const QString& text) {
    return reinterpret_cast<const wchar_t*>(text.utf16());
}

HKEY CreateKey(HKEY root, const QString& path) {
    HKEY key = nullptr;
    const LSTATUS status = RegCreateKeyExW(
        root, Wide(path), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, nullptr);
    return status == ERROR_SUCCESS ? key : nullptr;
}

bool SetValue(HKEY root, const QString& path, const QString& name, DWORD type,
              const QByteArray& data) {
    const HKEY key = CreateKey(root, path);
    if (!key)
        return false;
    const LSTATUS status =
        RegSetValueExW(key, Wide(name), 0, type, reinterpret_cast<const BYTE*>(data.constData()),
                       DWORD(data.size()));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// Text as the registry stores it: UTF-16 with its zero character; a list ends with a second one.
QByteArray Utf16(const QString& text, int zeros) {
    const QString terminated = text + QString(zeros, QChar::Null);
    return QByteArray(reinterpret_cast<const char*>(terminated.utf16()),
                      terminated.size() * qsizetype(sizeof(char16_t)));
}

}  // namespace

// QSettings::setPath does not move the registry, so the process's view of the two predefined
// keys is moved instead, to keys under a scratch key of the test's.
struct ScratchSettings::Store {
    QString name;
    QString root = QStringLiteral("Software\\ChenglingTest-%1")
                       .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    HKEY user = CreateKey(HKEY_CURRENT_USER, root + QStringLiteral("\\user"));
    HKEY machine = CreateKey(HKEY_CURRENT_USER, root + QStringLiteral("\\machine"));
    bool moved = false;

    HKEY RootOf(Place place) const {
        return place == Place::User ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    }
    QString PathOf(Place place) const {
        return (place == Place::Policy ? QStringLiteral("SOFTWARE\\Policies\\")
                                       : QStringLiteral("Software\\")) +
               name;
    }
};

ScratchSettings::ScratchSettings(const QString& organisation, const QString& application)
    : store_(std::make_unique<Store>()) {
    store_->name = organisation + u'\\' + application;
    store_->moved = store_->user && store_->machine &&
                    RegOverridePredefKey(HKEY_CURRENT_USER, store_->user) == ERROR_SUCCESS &&
                    RegOverridePredefKey(HKEY_LOCAL_MACHINE, store_->machine) == ERROR_SUCCESS;
}

ScratchSettings::~ScratchSettings() {
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    if (store_->user)
        RegCloseKey(store_->user);
    if (store_->machine)
        RegCloseKey(store_->machine);
    RegDeleteTreeW(HKEY_CURRENT_USER, Wide(store_->root));
}

bool ScratchSettings::IsValid() const {
    return store_->moved;
}

bool ScratchSettings::Has(Place) const {
    return true;
}

bool ScratchSettings::Put(Place place, const QString& key, const QString& value) {
    const HKEY root = store_->RootOf(place);
    const QString path = store_->PathOf(place);
    return SetValue(root, path, QStringLiteral("Other"), REG_SZ, Utf16(QStringLiteral("1"), 1)) &&
           (value.isNull() || SetValue(root, path, key, REG_SZ, Utf16(value, 1)));
}

bool ScratchSettings::PutSpoilt(Place place, const QString& key, Spoilt how, const QString& value) {
    const HKEY root = store_->RootOf(place);
    const QString path = store_->PathOf(place);
    switch (how) {
        case Spoilt::Number: {
            const DWORD number = 1;
            return SetValue(root, path, key, REG_DWORD,
                            QByteArray(reinterpret_cast<const char*>(&number), sizeof(number)));
        }
        case Spoilt::Bytes:
            return SetValue(root, path, key, REG_BINARY, Utf16(value, 1));
        case Spoilt::List:
            return SetValue(root, path, key, REG_MULTI_SZ, Utf16(value, 2));
        case Spoilt::Folder:
        case Spoilt::Pipe:
        case Spoilt::OtherUsersFile:
            break;
    }
    return false;
}
