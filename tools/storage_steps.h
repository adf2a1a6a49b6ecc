#pragma once

#include "platform/core/file_access.h"

#include <QByteArray>
#include <QString>

// The tool's reads and writes of the settings file, each run with RunOnStorage and its deadline.
// When the storage does not answer in time they throw platform::RuntimeError with `noAnswer`.

// As platform::ReadRegularFile, or ReadRegularFileNoLink with `noLink`.
platform::FileRead ReadOnStorage(const QString& path, qint64 prefix, bool whole, bool noLink,
                                 const QString& noAnswer);

// Whether anything has the name `path`: a file, a folder, or a link, even one leading nowhere.
bool NameTakenOnStorage(const QString& path, const QString& noAnswer);

// As platform::CreateNewFile.
platform::FileWrite CreateOnStorage(const QString& path, const QByteArray& bytes,
                                    const QString& noAnswer);

// As platform::WriteInPlace.
platform::FileWrite WriteInPlaceOnStorage(const QString& path, const platform::FileFacts& read,
                                          const QByteArray& expected, qint64 offset,
                                          const QByteArray& bytes, const QString& noAnswer);
