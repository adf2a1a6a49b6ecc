#pragma once

#include "platform/core/file_access.h"

#include <QString>

// The tool run with the system's full rights changes only files that the system or the account
// it runs as owns: whoever owns a file may also have put it, or a link to it, where the tool
// looks, to have the change made with rights they do not have.

// True when the tool runs as root (on Windows: elevated, with the administrators' rights).
bool RunsAsAdministrator();

// The account that owns the file read as `facts` from `path`, when the tool runs with full rights
// and that owner is neither the system (root; on Windows SYSTEM or the Administrators group) nor
// the account the tool runs as. Empty otherwise.
QString OtherOwner(const QString& path, const platform::FileFacts& facts);

// How to run the tool as `owner` instead, for a message.
QString RunAsOwnerAdvice(const QString& owner, const QString& command, const QString& path);
