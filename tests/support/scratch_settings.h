#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

// Sends the program's settings (user and system scope) to a scratch place of the test's for as
// long as it lives, and throws that place away after: XDG folders on Linux, a registry key
// standing in for HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE on Windows.
class ScratchSettings {
  public:
    // What may stand where a scope's settings file belongs, and cannot be read as one.
    enum class Blocker { Folder, Pipe };

    ScratchSettings(const QString& organisation, const QString& application);
    ScratchSettings(const ScratchSettings&) = delete;
    ScratchSettings& operator=(const ScratchSettings&) = delete;
    ~ScratchSettings();

    bool IsValid() const;
    // Creates the scope's store with an unrelated value, and `key` when `value` is valid.
    bool Put(QSettings::Scope scope, const QString& key, const QVariant& value);
    // False where the system keeps settings in no file (the registry).
    bool Block(QSettings::Scope scope, Blocker blocker);

  private:
    struct Place;
    std::unique_ptr<Place> place_;
};
