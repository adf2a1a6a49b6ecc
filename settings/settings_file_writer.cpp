#include "settings/settings_file_writer.h"

#include <QtGlobal>

QByteArray NewSettingsFileBytes(const SettingsRecord::PasswordCodes& codes0) {
    QByteArray bytes(SettingsRecord::Size, '\0');
    ReplacePasswordCodes0(bytes, codes0);
    return bytes;
}

QByteArray PasswordCodes0Bytes(const SettingsRecord::PasswordCodes& codes0) {
    QByteArray bytes;
    bytes.reserve(2 * SettingsRecord::PasswordCodeCount);
    for (const qint16 code : codes0) {
        const auto value = quint16(code);
        bytes.append(char(value & 0xFF));
        bytes.append(char(value >> 8));
    }
    return bytes;
}

void ReplacePasswordCodes0(QByteArray& fileBytes, const SettingsRecord::PasswordCodes& codes0) {
    Q_ASSERT(fileBytes.size() >= SettingsRecord::Size);
    const QByteArray bytes = PasswordCodes0Bytes(codes0);
    fileBytes.replace(SettingsRecord::PasswordCodes0Offset, bytes.size(), bytes);
}
