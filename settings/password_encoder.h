#pragma once

#include "settings/settings_record.h"

#include <QString>

// The inverse of DecodeStoredPassword for the writer of the settings file: the codes of
// `password`, padded at the end with codes that decode to spaces. Refuses, with
// platform::RuntimeError in plain Chinese, an empty password, one longer than 32 characters,
// one that begins or ends with a space (the reader trims those), and a character that no
// stored code decodes to.
SettingsRecord::PasswordCodes EncodePassword(const QString& password);
