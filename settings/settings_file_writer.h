#pragma once

#include "settings/settings_record.h"

#include <QByteArray>

// Byte-level edits of a settings file for the settings-file tool; the program itself never
// writes the file.

// A new one-record file: PasswordCodes0 as given, every other byte zero.
QByteArray NewSettingsFileBytes(const SettingsRecord::PasswordCodes& codes0);

// The 64 bytes of PasswordCodes0 as the file holds them, from SettingsRecord::PasswordCodes0Offset.
QByteArray PasswordCodes0Bytes(const SettingsRecord::PasswordCodes& codes0);

// Replaces PasswordCodes0 of record 1 in a file's bytes (at least one whole record) and
// leaves every other byte as it is.
void ReplacePasswordCodes0(QByteArray& fileBytes, const SettingsRecord::PasswordCodes& codes0);
