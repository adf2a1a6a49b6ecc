#pragma once

#include <QString>

#include <chrono>
#include <optional>

#include "settings/settings_record.h"

class AccessCheck;

// Record 1 of the settings file under appPath, read off the user-interface thread as
// RunWhileInputWaitsAtMost does: while an earlier read hangs, this one waits for it instead of
// starting another. Throws SettingsReadError as ReadSettingsRecord does, and when the
// storage does not answer within kStorageDeadline.
SettingsRecord ReadSettingsRecordWithin(const QString& appPath);

// The MasterPassword setting's text, read the same way; nothing when the storage does not answer
// within kStorageDeadline.
std::optional<QString> ReadMasterDigestWithin(const AccessCheck& access);
