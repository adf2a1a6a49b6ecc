#pragma once

#include <QString>

#include <memory>

// Sends the program's settings to scratch places of the test's for as long as it lives, and
// throws them away after: on Linux a private copy of the administrator's folder and a scratch
// $XDG_CONFIG_HOME, on Windows registry keys standing in for HKEY_CURRENT_USER and
// HKEY_LOCAL_MACHINE.
class ScratchSettings {
  public:
    // Where a value can be set, the administrator's first. Windows: the Group Policy key,
    // HKLM's and HKCU's; Linux: no policy, the administrator's folder and $XDG_CONFIG_HOME.
    enum class Place { Policy, Machine, User };
    // A store that must not be used as it stands: the file's place taken by a folder or a pipe,
    // the file owned by another user, or the value as a registry number, bytes or list.
    enum class Spoilt { Folder, Pipe, OtherUsersFile, Number, Bytes, List };

    ScratchSettings(const QString& organisation, const QString& application);
    ScratchSettings(const ScratchSettings&) = delete;
    ScratchSettings& operator=(const ScratchSettings&) = delete;
    ~ScratchSettings();

    bool IsValid() const;
    // False where this system has no such place, or where this process cannot have a copy of its
    // own (Linux: the administrator's folder, without root).
    bool Has(Place place) const;
    // Creates the place's store with an unrelated value, and `key` as text unless `value` is
    // null.
    bool Put(Place place, const QString& key, const QString& value);
    // The store spoilt in that way, holding `value` where it holds anything; false where this
    // system has no such thing (a folder in the registry, a number in a file) or this process
    // cannot make it (another user's file without root).
    bool PutSpoilt(Place place, const QString& key, Spoilt how, const QString& value);

  private:
    struct Store;
    std::unique_ptr<Store> store_;
};
