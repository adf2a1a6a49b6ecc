#pragma once

#include "platform/core/file_access.h"

#include <QByteArray>
#include <QString>

// The tool's reads and writes of the settings file, each run with RunOnStorage and its deadline.
// When the storage does not answer in time they throw platform::RuntimeError with `noAnswer`.

// As platform::ReadRegularFile, or ReadRegularFileNoLink with `noLink`.
platform::FileRead ReadOnStorage(const QString& path, qint64 prefix, bool whole, bool noLink,
                                 platform::FolderWalk walk, const QString& noAnswer);

// As platform::LookAtName.
platform::NameLook LookOnStorage(const QString& path, platform::FolderWalk walk,
                                 const QString& noAnswer);

// As platform::RemoveEmptyOwnFile.
bool RemoveEmptyOnStorage(const QString& path, platform::FolderWalk walk,
                          const platform::FileFacts& folder, const QString& noAnswer);

// As platform::CreateNewFile.
platform::FileWrite CreateOnStorage(const QString& path, platform::FolderWalk walk,
                                    const platform::FileFacts& folder, const QByteArray& bytes,
                                    const QString& noAnswer);

// As platform::WriteInPlace.
platform::FileWrite WriteInPlaceOnStorage(const QString& path, platform::FolderWalk walk,
                                          const platform::FileFacts& read,
                                          const QByteArray& expected, qint64 offset,
                                          const QByteArray& bytes, const QString& noAnswer);
