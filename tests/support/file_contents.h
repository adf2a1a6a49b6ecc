#pragma once

// Files with given bytes, for the tests of what reads and writes the settings file.

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QTest>

// Bytes that mean nothing, the same on every run.
inline QByteArray Noise(qsizetype size) {
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(1035);
    for (char& byte : bytes) {
        byte = char(generator.bounded(256));
    }
    return bytes;
}

// The file holding exactly `bytes`, made or replaced.
inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}
