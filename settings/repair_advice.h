#pragma once

#include "settings/settings_record.h"

#include <QString>

// What to do about a settings file that cannot be used: who can fix it and with which command of
// the settings-file tool, which sits beside the program in appPath.
QString RepairAdvice(SettingsReadError::Repair repair, const QString& appPath);

// The file was read but its stored password cannot be decoded.
QString SetPasswordAdvice(const QString& appPath);
