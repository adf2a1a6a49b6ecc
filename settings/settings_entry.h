#pragma once

#include <QString>

#include <optional>
#include <variant>

#include "settings/settings_record.h"

// What the hardware settings entry makes of the settings file: the stored password the login
// takes, or why it cannot be used and what the administrator has to do about it.

struct StoredPasswordRefusal {
    QString failure;
    QString advice;
};

using StoredPasswordOutcome = std::variant<QString, StoredPasswordRefusal>;

// The program's folder could not be told (a name the system cannot pass on whole): a settings
// file looked for anywhere else could be another one.
StoredPasswordRefusal ProgramFolderRefusal(const QString& failure);

// The settings file under appPath could not be read whole.
StoredPasswordRefusal ReadRefusal(const SettingsReadError& failure, const QString& appPath);

// The stored password of record 1 of the settings file under appPath, without the spaces
// around it, or the refusal when a code of it stands for no character.
StoredPasswordOutcome StoredPasswordOf(const SettingsRecord& record, const QString& appPath);

// The teacher's message for a refusal: what failed, which password still opens the hardware
// settings with the master password's setting (nothing: its storage did not answer in time),
// then the advice.
QString RefusalMessage(const StoredPasswordRefusal& refusal,
                       const std::optional<QString>& masterDigest);
