#include "settings/settings_file_writer.h"

#include <QtGlobal>

QByteArray NewSettingsFileBytes(const SettingsRecord::PasswordCodes& codes0) {
    QByteArray bytes(SettingsRecord::Size, '\0');
    ReplacePasswordCodes0(bytes, codes0);
    return bytes;
}

void ReplacePasswordCodes0(QByteArray& fileBytes, const SettingsRecord::PasswordCodes& codes0) {
    Q_ASSERT(fileBytes.size() >= SettingsRecord::Size);
    qsizetype offset = SettingsRecord::PasswordCodes0Offset;
    for (const qint16 code : codes0) {
        const auto value = quint16(code);
        fileBytes[offset++] = char(value & 0xFF);
        fileBytes[offset++] = char(value >> 8);
    }
}
