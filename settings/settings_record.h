#pragma once

#include "platform/core/file_access.h"
#include "platform/core/runtime_error.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <array>
#include <chrono>

// One record of the teaching system's settings file, read-only to this program.
// Integers are little-endian; the text slots stay as the raw code-page bytes.
struct SettingsRecord {
    static constexpr qsizetype Size = 4619;
    static constexpr qsizetype PasswordCodes0Offset = 1035;
    static constexpr qsizetype PasswordCodes1Offset = 1099;
    static constexpr qsizetype TextGroup1Offset = 1163;
    static constexpr qsizetype TextGroup2Offset = 1931;
    static constexpr qsizetype PasswordCodeCount = 32;
    static constexpr qsizetype TextSlotSize = 128;

    using PasswordCodes = std::array<qint16, PasswordCodeCount>;
    using TextSlot = std::array<char, TextSlotSize>;

    std::array<quint8, 1035> OtherSettings{};
    PasswordCodes PasswordCodes0{};
    PasswordCodes PasswordCodes1{};
    std::array<TextSlot, 6> TextGroup1{};
    std::array<TextSlot, 21> TextGroup2{};
};

// The settings file could not be read whole; says what the administrator has to do about it.
class SettingsReadError : public platform::RuntimeError {
  public:
    enum class Repair {
        Create,        // nothing there: create the file
        Replace,       // something else in its place: remove it, then create the file
        MakeReadable,  // let the teacher's account read it
        Restore,       // damaged or unreadable: restore it from a copy or create it anew
        TryAgain,      // a fault that may pass (the storage): try again before anything else
        CloseHolder,   // another program holds it: close that program and try again
        Reach,         // the storage does not answer: see to the storage or the network
    };

    SettingsReadError(const QString& message, Repair repair)
        : RuntimeError(message), repair_(repair) {}

    Repair repair() const { return repair_; }

  private:
    Repair repair_;
};

// The settings file under the program's folder.
QString SettingsFilePath(const QString& appPath);

// Record 1 of the settings file under appPath, read anew at every call.
// Throws SettingsReadError naming the file and the cause when it cannot be read whole.
SettingsRecord ReadSettingsRecord(const QString& appPath);

// Record 1 of the file at filePath; the file is opened read-only without waiting, checked to be
// a regular file, and closed before returning.
SettingsRecord ReadSettingsRecordFile(const QString& filePath);

// Record 1 from what reading the file at filePath gave; throws as ReadSettingsRecordFile does.
SettingsRecord SettingsRecordFromRead(const QString& filePath, const platform::FileRead& read);

// How long the teacher waits for the storage to answer a read of the settings file or of the
// master password's setting (a network folder may stall) before being told.
inline constexpr std::chrono::seconds kStorageDeadline{5};

// The storage that holds the file at filePath did not answer a read within `deadline`.
SettingsReadError NoAnswerError(const QString& filePath, std::chrono::seconds deadline);

// A record from the first SettingsRecord::Size bytes; later bytes are ignored.
// Throws platform::RuntimeError when fewer bytes are given.
SettingsRecord ParseSettingsRecord(QByteArrayView bytes);
