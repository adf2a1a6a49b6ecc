#include "scratch_settings.h"

#include <QRandomGenerator>

#include <windows.h>

namespace {

HKEY CreateKey(const QString& path) {
    HKEY key = nullptr;
    const LSTATUS status =
        RegCreateKeyExW(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(path.utf16()), 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr);
    return status == ERROR_SUCCESS ? key : nullptr;
}

}  // namespace

// QSettings::setPath does not move the registry, so the process's view of the two predefined
// keys is moved instead, to keys under a scratch key of the test's.
struct ScratchSettings::Place {
    QString organisation;
    QString application;
    QString root = QStringLiteral("Software\\ChenglingTest-%1")
                       .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    HKEY user = CreateKey(root + QStringLiteral("\\user"));
    HKEY system = CreateKey(root + QStringLiteral("\\system"));
    bool moved = false;
};

ScratchSettings::ScratchSettings(const QString& organisation, const QString& application)
    : place_(std::make_unique<Place>()) {
    place_->organisation = organisation;
    place_->application = application;
    place_->moved = place_->user && place_->system &&
                    RegOverridePredefKey(HKEY_CURRENT_USER, place_->user) == ERROR_SUCCESS &&
                    RegOverridePredefKey(HKEY_LOCAL_MACHINE, place_->system) == ERROR_SUCCESS;
}

ScratchSettings::~ScratchSettings() {
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    if (place_->user)
        RegCloseKey(place_->user);
    if (place_->system)
        RegCloseKey(place_->system);
    RegDeleteTreeW(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(place_->root.utf16()));
}

bool ScratchSettings::IsValid() const {
    return place_->moved;
}

bool ScratchSettings::Put(QSettings::Scope scope, const QString& key, const QVariant& value) {
    QSettings settings(QSettings::NativeFormat, scope, place_->organisation, place_->application);
    settings.setValue(QStringLiteral("Other"), 1);
    if (value.isValid())
        settings.setValue(key, value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool ScratchSettings::Block(QSettings::Scope, Blocker) {
    return false;
}
