// Reading record 1 of the settings file and decoding its stored password, as the settings
// entry does at every use.

#include "platform/core/vb_text.h"
#include "settings/password_encoder.h"
#include "settings/settings_file_writer.h"
#include "settings/settings_record.h"
#include "settings/stored_password.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

class BenchSettingsRead : public QObject {
    Q_OBJECT

  private slots:
    void readAndDecode();
};

// Builds a temporary program folder holding a settings file whose password is 123456; sys is made
// before the file is opened, since QFile::open creates no folders. Only reading, decoding and
// trimming sit inside QBENCHMARK, which may repeat its body many times; the comparison checks the
// last result.
void BenchSettingsRead::readAndDecode() {
    QTemporaryDir appDir;
    QVERIFY(appDir.isValid());
    QVERIFY(QDir(appDir.path()).mkdir(QStringLiteral("sys")));
    QFile file(SettingsFilePath(appDir.path()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(NewSettingsFileBytes(EncodePassword(QStringLiteral("123456"))));
    file.close();

    QString StoredPassword;
    QBENCHMARK {
        StoredPassword = platform::Trim(DecodeStoredPassword(ReadSettingsRecord(appDir.path()), 0));
    }
    QCOMPARE(StoredPassword, QStringLiteral("123456"));
}

// Runs the test class under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(BenchSettingsRead)
#include "bench_settings_read.moc"
