#pragma once

// Runs the settings-file tool as the people around the launcher run it; shared by its tests.

#include "../support/file_contents.h"
#include "platform/core/vb_text.h"
#include "settings/password_encoder.h"
#include "settings/settings_file_writer.h"
#include "settings/settings_record.h"
#include "settings/stored_password.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// stdin is a pipe, so the tool reads the password as one line; a null input closes it at once.
inline Run RunTool(const QStringList& arguments, const QByteArray& input) {
    QProcess tool;
    tool.start(QStringLiteral(CHENGLING_SETTINGS_TOOL), arguments);
    if (!tool.waitForStarted()) {
        return {};
    }
    tool.write(input);
    tool.closeWriteChannel();
    tool.waitForFinished(30000);
    // The tool writes the locale's encoding: UTF-8 here, the ANSI code page on Windows.
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromLocal8Bit(tool.readAllStandardOutput()),
            QString::fromLocal8Bit(tool.readAllStandardError())};
}

// Text as it reaches the tool through a pipe: in the locale's encoding.
inline QByteArray Typed(const QString& text) {
    return text.toLocal8Bit();
}

// What the tool's message names as the encoding it expected.
inline QString TypedEncodingName() {
#ifdef Q_OS_WIN
    return QStringLiteral("代码页");
#else
    return QStringLiteral("UTF-8");
#endif
}

// Bytes that mean nothing, with a stored password that decodes: a settings file as far as the
// tool can tell.
inline QByteArray NoisySettings(qsizetype size) {
    QByteArray bytes = Noise(size);
    ReplacePasswordCodes0(bytes, EncodePassword(QStringLiteral("old pass")));
    return bytes;
}

inline QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QString DecodedPassword(const QString& path) {
    return platform::Trim(DecodeStoredPassword(ReadSettingsRecordFile(path), 0));
}
