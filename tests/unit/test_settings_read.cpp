// Reading record 1 of the settings file: the fields of the layout, and every way the file
// can be unusable, without ever creating or changing it.

#include "../support/file_contents.h"
#include "../support/unreadable_file.h"
#include "platform/core/program_folder.h"
#include "platform/core/runtime_error.h"
#include "platform/core/vb_text.h"
#include "settings/password_encoder.h"
#include "settings/repair_advice.h"
#include "settings/settings_file_writer.h"
#include "settings/settings_record.h"
#include "settings/stored_password.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <atomic>
#include <thread>
#endif

#include <cstdio>
#include <cstring>

namespace {

const char* const kChildOption = "--read-as-child";
const char* const kChildFolderOption = "--settings-file-of-this-program";
constexpr int kChildReadFailed = 3;

// Record 1 with the demo password and a marker at each field's first and last byte.
QByteArray MarkedRecord() {
    QByteArray bytes = NewSettingsFileBytes(EncodePassword(QStringLiteral("123456")));
    bytes[0] = '\x11';
    bytes[1034] = '\x22';
    bytes[SettingsRecord::PasswordCodes1Offset] = '\x34';
    bytes[SettingsRecord::PasswordCodes1Offset + 1] = '\x12';
    bytes[SettingsRecord::PasswordCodes1Offset + 62] = '\xFF';
    bytes[SettingsRecord::PasswordCodes1Offset + 63] = '\xFF';
    bytes[SettingsRecord::TextGroup1Offset] = 'T';
    bytes[SettingsRecord::TextGroup2Offset - 1] = 'U';
    bytes[SettingsRecord::TextGroup2Offset] = 'V';
    bytes[SettingsRecord::Size - 1] = 'W';
    return bytes;
}

// What a read must leave as it was.
struct FileState {
    bool exists = false;
    bool isDir = false;
    QByteArray bytes;
    QDateTime modified;

    static FileState Of(const QString& path) {
        const QFileInfo info(path);
        FileState state{info.exists(), info.isDir(), {}, info.lastModified()};
        QFile file(path);
        if (info.isFile() && file.open(QIODevice::ReadOnly)) {
            state.bytes = file.readAll();
        }
        return state;
    }
    bool operator==(const FileState&) const = default;
};

}  // namespace

class TestSettingsRead : public QObject {
    Q_OBJECT

  private slots:
    void filePath_data();
    void filePath();
    void programFolder_data();
    void programFolder();
    void read_data();
    void read();
    void readsAnew();
    void unreadableFile();
    void pipeSwappedInNeverBlocks();
};

void TestSettingsRead::filePath_data() {
    QTest::addColumn<QString>("appPath");
    QTest::addColumn<QString>("expected");

    QTest::newRow("folder") << QStringLiteral("/opt/chengling")
                            << QStringLiteral("/opt/chengling/sys/vorn09");
    QTest::newRow("file-system root") << QStringLiteral("/") << QStringLiteral("/sys/vorn09");
    QTest::newRow("drive root") << QStringLiteral("C:\\") << QStringLiteral("C:\\sys/vorn09");
}

void TestSettingsRead::filePath() {
    QFETCH(QString, appPath);
    QFETCH(QString, expected);

    QCOMPARE(SettingsFilePath(appPath), expected);
}

void TestSettingsRead::programFolder_data() {
    QTest::addColumn<QByteArray>("folderName");
    QTest::addColumn<QString>("shown");  // how the failure names it; empty: the file is found

    QTest::newRow("plain") << QByteArray("chengling") << QString();
    QTest::newRow("Chinese in UTF-8") << QByteArray("\xE6\xBE\x84\xE7\xBF\x8E") << QString();
    QTest::newRow("Chinese in GB18030")
        << QByteArray("\xB3\xCE\xF4\xE1") << QStringLiteral("\\xB3\\xCE\\xF4\\xE1");
    QTest::newRow("GB18030 after UTF-8")
        << QByteArray("\xE6\xBE\x84 v5 \xB3\xCE") << QStringLiteral("澄 v5 \\xB3\\xCE");
}

// The program looks for the settings file in its own folder, also when the folder's name is not
// valid UTF-8; when Qt cannot hold such a name as text, the program says so and names it rather
// than reading another path (an empty folder gave /sys/vorn09).
void TestSettingsRead::programFolder() {
#ifdef Q_OS_WIN
    QSKIP("Windows names files in UTF-16, which a QString holds whatever the name");
#else
    QFETCH(QByteArray, folderName);
    QFETCH(QString, shown);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    const QByteArray folder = QFile::encodeName(base) + '/' + folderName;
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    const QByteArray copy = folder + "/test_settings_read";
    // QTemporaryDir cannot list a name that is not UTF-8, let alone remove it.
    const auto removeCopy = qScopeGuard([&] {
        ::unlink(copy.constData());
        ::rmdir(folder.constData());
    });
    // A copy of this test program there, started through a link whose name is plain text.
    QFile self(QCoreApplication::applicationFilePath());
    QVERIFY(self.open(QIODevice::ReadOnly));
    const QByteArray program = self.readAll();
    const int fd = ::open(copy.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, program.constData(), size_t(program.size())), ssize_t(program.size()));
    QCOMPARE(::close(fd), 0);
    const QString link = base + QStringLiteral("/link");
    QCOMPARE(::symlink(copy.constData(), QFile::encodeName(link).constData()), 0);

    QProcess child;
    child.start(link, {QString::fromLatin1(kChildFolderOption)});
    QVERIFY2(child.waitForFinished(30000), qPrintable(child.errorString()));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    const QString said = QString::fromUtf8(child.readAllStandardOutput());
    if (shown.isEmpty()) {
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(said, QFile::decodeName(folder) + QStringLiteral("/sys/vorn09"));
    } else {
        QCOMPARE(child.exitCode(), kChildReadFailed);
        QVERIFY2(said.contains(base + u'/' + shown), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("vorn09")), qPrintable(said));
    }
#endif
}

void TestSettingsRead::read_data() {
    QTest::addColumn<bool>("makeSys");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("cause");

    const QByteArray record = MarkedRecord();
    QTest::newRow("exactly one record") << true << "file" << record << QString();
    QTest::newRow("more records, only the first read")
        << true << "file" << record + Noise(SettingsRecord::Size + 100) << QString();
    QTest::newRow("one byte short") << true << "file" << record.first(4618)
                                    << QStringLiteral("文件不完整：只有 4618 字节，共需 4619 字节");
    QTest::newRow("empty") << true << "file" << QByteArray()
                           << QStringLiteral("文件不完整：只有 0 字节");
    QTest::newRow("missing file") << true << "none" << QByteArray() << QStringLiteral("文件不存在");
    QTest::newRow("missing sys folder")
        << false << "none" << QByteArray() << QStringLiteral("文件夹不存在");
    QTest::newRow("directory in its place")
        << true << "dir" << QByteArray() << QStringLiteral("这是一个文件夹");
#ifndef Q_OS_WIN
    // Reading a process's memory at address 0 fails with an I/O error, as a failing disk does.
    QTest::newRow("I/O error, may pass")
        << true << "io error" << QByteArray()
        << QStringLiteral("读取失败（存储设备读写出错，可能只是暂时的）。");
#endif
}

void TestSettingsRead::read() {
    QFETCH(bool, makeSys);
    QFETCH(QString, kind);
    QFETCH(QByteArray, contents);
    QFETCH(QString, cause);

    QTemporaryDir appDir;
    QVERIFY(appDir.isValid());
    const QString path = SettingsFilePath(appDir.path());
    if (makeSys) {
        QVERIFY(QDir(appDir.path()).mkdir(QStringLiteral("sys")));
    }
    if (kind == u"file") {
        WriteFile(path, contents);
    } else if (kind == u"dir") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == u"io error") {
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), path));
    }
    const FileState before = FileState::Of(path);

    if (cause.isEmpty()) {
        const SettingsRecord record = ReadSettingsRecord(appDir.path());
        QCOMPARE(record.OtherSettings.front(), quint8(0x11));
        QCOMPARE(record.OtherSettings.back(), quint8(0x22));
        QCOMPARE(record.PasswordCodes1.front(), qint16(0x1234));
        QCOMPARE(record.PasswordCodes1.back(), qint16(-1));
        QCOMPARE(record.TextGroup1.front().front(), 'T');
        QCOMPARE(record.TextGroup1.back().back(), 'U');
        QCOMPARE(record.TextGroup2.front().front(), 'V');
        QCOMPARE(record.TextGroup2.back().back(), 'W');
        QCOMPARE(platform::Trim(DecodeStoredPassword(record, 0)), QStringLiteral("123456"));
    } else {
        try {
            ReadSettingsRecord(appDir.path());
            QFAIL("the read did not fail");
        } catch (const SettingsReadError& error) {
            QVERIFY2(error.message().contains(QDir::toNativeSeparators(path)),
                     qPrintable(error.message()));
            QVERIFY2(error.message().contains(cause), qPrintable(error.message()));
            // A fault that may pass is tried again first, never answered by deleting the file.
            if (kind == u"io error") {
                QCOMPARE(error.repair(), SettingsReadError::Repair::TryAgain);
                QVERIFY(!RepairAdvice(error.repair(), appDir.path()).contains(u"删除"));
            }
        }
    }
    QCOMPARE(FileState::Of(path), before);
    QCOMPARE(QFileInfo::exists(QDir(appDir.path()).filePath(QStringLiteral("sys"))), makeSys);
}

void TestSettingsRead::readsAnew() {
    QTemporaryDir appDir;
    QVERIFY(appDir.isValid());
    QVERIFY(QDir(appDir.path()).mkdir(QStringLiteral("sys")));
    const QString path = SettingsFilePath(appDir.path());

    WriteFile(path, NewSettingsFileBytes(EncodePassword(QStringLiteral("first"))));
    QCOMPARE(platform::Trim(DecodeStoredPassword(ReadSettingsRecord(appDir.path()), 0)),
             QStringLiteral("first"));
    WriteFile(path, NewSettingsFileBytes(EncodePassword(QStringLiteral("second"))));
    QCOMPARE(platform::Trim(DecodeStoredPassword(ReadSettingsRecord(appDir.path()), 0)),
             QStringLiteral("second"));
}

// Root reads any file, so as root the read runs in a child with an unprivileged user.
void TestSettingsRead::unreadableFile() {
    QTemporaryDir appDir;
    QVERIFY(appDir.isValid());
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::ExeOther;
    QVERIFY(QFile::setPermissions(appDir.path(), open));
    QVERIFY(QDir(appDir.path()).mkdir(QStringLiteral("sys")));
    const QString path = SettingsFilePath(appDir.path());
    QVERIFY(QFile::setPermissions(QFileInfo(path).path(), open));
    WriteFile(path, MarkedRecord());
    const FileState before = FileState::Of(path);

    QString message;
    {
        const UnreadableFile unreadable(path);
        if (!unreadable.StopsThisProcess()) {
            // That user cannot enter the build tree when it lies in a private folder (a clone in
            // /root): the child is a copy of this test beside the settings file, started there.
            for (QString above = appDir.path(); !QDir(above).isRoot();) {
                above = QFileInfo(above).path();
                if (!QFileInfo(above).permission(QFile::ExeOther)) {
                    QSKIP(qPrintable(QStringLiteral("the unprivileged reader cannot enter %1; set "
                                                    "TMPDIR to a folder every user can enter")
                                         .arg(above)));
                }
            }
            const QString reader = QDir(appDir.path()).filePath(QStringLiteral("reader"));
            QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), reader));
            QVERIFY(QFile::setPermissions(reader, open));
            QProcess child;
            child.setWorkingDirectory(appDir.path());
            child.start(QStringLiteral("setpriv"),
                        {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                         QStringLiteral("--clear-groups"), reader,
                         QString::fromLatin1(kChildOption), appDir.path()});
            QVERIFY2(child.waitForFinished(30000), qPrintable(child.errorString()));
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QVERIFY2(child.exitCode() == kChildReadFailed,
                     qPrintable(QStringLiteral("the reader ended with %1: %2")
                                    .arg(child.exitCode())
                                    .arg(QString::fromLocal8Bit(child.readAllStandardError()))));
            message = QString::fromUtf8(child.readAllStandardOutput());
        } else {
            QVERIFY_THROWS_EXCEPTION(platform::RuntimeError, ReadSettingsRecord(appDir.path()));
            try {
                ReadSettingsRecord(appDir.path());
            } catch (const platform::RuntimeError& error) {
                message = error.message();
            }
        }
    }
    QVERIFY2(message.contains(UnreadableFile::Cause()), qPrintable(message));
    QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
    QCOMPARE(FileState::Of(path).modified, before.modified);
    QCOMPARE(FileState::Of(path).bytes, MarkedRecord());
}

// Another program swaps a named pipe and the file back and forth under the settings file's name.
// A read that checked the name and then opened it could open the pipe and wait for a writer for
// ever; every read must come back at once, with the record or with an error.
void TestSettingsRead::pipeSwappedInNeverBlocks() {
#ifdef Q_OS_WIN
    QSKIP("Windows keeps named pipes out of the file system: none can take the file's name");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("vorn09"));
    const QString spare = dir.filePath(QStringLiteral("spare"));
    WriteFile(path, MarkedRecord());
    const QByteArray pathName = QFile::encodeName(path);
    const QByteArray spareName = QFile::encodeName(spare);
    QCOMPARE(::mkfifo(spareName.constData(), 0600), 0);

    std::atomic<bool> done{false};
    std::atomic<qint64> readStartedMs{-1};
    std::atomic<bool> stuck{false};
    QElapsedTimer clock;
    clock.start();
    std::thread swapper([&] {
        while (!done) {
            ::renameat2(AT_FDCWD, pathName.constData(), AT_FDCWD, spareName.constData(),
                        RENAME_EXCHANGE);
            const qint64 started = readStartedMs;
            if (started >= 0 && clock.elapsed() - started > 1000) {
                // A read is waiting on the pipe: be its writer, so that the test can end.
                stuck = true;
                for (const QByteArray& name : {pathName, spareName}) {
                    const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                    if (writer >= 0)
                        ::close(writer);
                }
            }
        }
    });
    int records = 0;
    while (clock.elapsed() < 1500 && !stuck) {
        readStartedMs = clock.elapsed();
        try {
            ReadSettingsRecordFile(path);
            ++records;
        } catch (const platform::RuntimeError&) {
        }
        readStartedMs = -1;
    }
    done = true;
    swapper.join();
    QVERIFY2(!stuck, "a read waited on the pipe");
    QVERIFY(records > 0);
#endif
}

int main(int argc, char* argv[]) {
    if (argc == 2 && std::strcmp(argv[1], kChildFolderOption) == 0) {
        QCoreApplication app(argc, argv);
        try {
            std::fputs(SettingsFilePath(platform::ProgramFolder()).toUtf8().constData(), stdout);
            return 0;
        } catch (const platform::RuntimeError& error) {
            std::fputs(error.message().toUtf8().constData(), stdout);
            return kChildReadFailed;
        }
    }
    if (argc == 3 && std::strcmp(argv[1], kChildOption) == 0) {
        try {
            ReadSettingsRecord(QString::fromLocal8Bit(argv[2]));
            return 0;
        } catch (const platform::RuntimeError& error) {
            std::fputs(error.message().toUtf8().constData(), stdout);
            return kChildReadFailed;
        }
    }
    QCoreApplication app(argc, argv);
    TestSettingsRead test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_settings_read.moc"
