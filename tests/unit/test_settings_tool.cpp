// The settings-file tool, run as the people around the launcher run it.

#include "platform/forms/vb_text.h"
#include "settings/master_password.h"
#include "settings/settings_record.h"
#include "settings/stored_password.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// stdin is a pipe, so the tool reads the password as one line; a null input closes it at once.
Run RunTool(const QStringList& arguments, const QByteArray& input) {
    QProcess tool;
    tool.start(QStringLiteral(CHENGLING_SETTINGS_TOOL), arguments);
    if (!tool.waitForStarted()) {
        return {};
    }
    tool.write(input);
    tool.closeWriteChannel();
    tool.waitForFinished(30000);
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromUtf8(tool.readAllStandardOutput()),
            QString::fromUtf8(tool.readAllStandardError())};
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray Noise(qsizetype size) {
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(1035);
    for (char& byte : bytes) {
        byte = char(generator.bounded(256));
    }
    return bytes;
}

QString DecodedPassword(const QString& path) {
    return platform::Trim(DecodeStoredPassword(ReadSettingsRecordFile(path), 0));
}

}  // namespace

class TestSettingsTool : public QObject {
    Q_OBJECT

  private slots:
    void usage_data();
    void usage();
    void createCheckAndSetPassword();
    void refused_data();
    void refused();
    void masterDigest();
};

void TestSettingsTool::usage_data() {
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("nothing") << QStringList();
    QTest::newRow("command without file") << QStringList{QStringLiteral("create")};
    QTest::newRow("unknown command") << QStringList{QStringLiteral("frob"), QStringLiteral("x")};
    QTest::newRow("password on the command line")
        << QStringList{QStringLiteral("set-password"), QStringLiteral("f"), QStringLiteral("pw")};
    QTest::newRow("master-digest with an argument")
        << QStringList{QStringLiteral("master-digest"), QStringLiteral("pw")};
}

void TestSettingsTool::usage() {
    QFETCH(QStringList, arguments);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const Run run = RunTool(arguments, "secret\n");
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("用法")), qPrintable(run.err));
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestSettingsTool::createCheckAndSetPassword() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString created = dir.filePath(QStringLiteral("vorn09"));

    Run run = RunTool({QStringLiteral("create"), created}, "123456\n");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(Contents(created).size(), SettingsRecord::Size);
    const SettingsRecord record = ReadSettingsRecordFile(created);
    QVERIFY(std::all_of(record.OtherSettings.begin(), record.OtherSettings.end(),
                        [](quint8 byte) { return byte == 0; }));
    QVERIFY(std::all_of(record.PasswordCodes1.begin(), record.PasswordCodes1.end(),
                        [](qint16 code) { return code == 0; }));
    QCOMPARE(DecodedPassword(created), QStringLiteral("123456"));

    run = RunTool({QStringLiteral("check"), created}, {});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(QStringLiteral("长度为 6 个字符")), qPrintable(run.out));
    QVERIFY(!run.out.contains(QStringLiteral("123456")) &&
            !run.err.contains(QStringLiteral("123456")));

    // A file full of noise: only the first password's 64 bytes may change.
    const QString noisy = dir.filePath(QStringLiteral("noisy"));
    const QByteArray noise = Noise(2 * SettingsRecord::Size + 17);
    WriteFile(noisy, noise);
    run = RunTool({QStringLiteral("set-password"), noisy}, "new pass 7\r\nignored\n");
    QCOMPARE(run.exitCode, 0);
    const QByteArray after = Contents(noisy);
    QCOMPARE(after.size(), noise.size());
    QCOMPARE(after.first(SettingsRecord::PasswordCodes0Offset),
             noise.first(SettingsRecord::PasswordCodes0Offset));
    QCOMPARE(after.sliced(SettingsRecord::PasswordCodes1Offset),
             noise.sliced(SettingsRecord::PasswordCodes1Offset));
    QCOMPARE(DecodedPassword(noisy), QStringLiteral("new pass 7"));
    QCOMPARE(RunTool({QStringLiteral("check"), noisy}, {}).exitCode, 0);

    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList({QStringLiteral("noisy"), QStringLiteral("vorn09")}));
}

void TestSettingsTool::refused_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");

    const QByteArray record = Noise(SettingsRecord::Size);
    QByteArray overflowing = record;
    overflowing[SettingsRecord::PasswordCodes0Offset] = '\x2E';  // 31534 = 0x7B2E
    overflowing[SettingsRecord::PasswordCodes0Offset + 1] = '\x7B';

    QTest::newRow("character out of the code page")
        << "set-password" << record << QByteArray("ab澄\n") << QStringLiteral("无法保存");
    QTest::newRow("empty line") << "set-password" << record << QByteArray("\n")
                                << QStringLiteral("密码为空");
    QTest::newRow("no input at all")
        << "set-password" << record << QByteArray() << QStringLiteral("没有读到密码");
    QTest::newRow("leading space")
        << "set-password" << record << QByteArray(" abc\n") << QStringLiteral("空格");
    QTest::newRow("not UTF-8") << "set-password" << record << QByteArray("ab\xFF\n")
                               << QStringLiteral("UTF-8");
    QTest::newRow("record 1 incomplete")
        << "set-password" << record.first(4618) << QByteArray("abc\n") << QStringLiteral("不完整");
    QTest::newRow("create over an existing file")
        << "create" << record << QByteArray("abc\n") << QStringLiteral("已经存在");
    QTest::newRow("check, password overflows")
        << "check" << overflowing << QByteArray() << QStringLiteral("溢出");
    QTest::newRow("check, record incomplete")
        << "check" << record.first(100) << QByteArray() << QStringLiteral("只有 100 字节");
}

void TestSettingsTool::refused() {
    QFETCH(QString, command);
    QFETCH(QByteArray, contents);
    QFETCH(QByteArray, input);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("vorn09"));
    WriteFile(path, contents);

    const Run run = RunTool({command, path}, input);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(Contents(path), contents);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("vorn09")});
}

void TestSettingsTool::masterDigest() {
    const Run run = RunTool({QStringLiteral("master-digest")}, "s3cret pw\n");
    QCOMPARE(run.exitCode, 0);
    const QString digest = run.out.trimmed();
    QVERIFY(!digest.contains(QStringLiteral("s3cret")));
    QVERIFY(MasterDigestMatches(digest, QStringLiteral("s3cret pw")));
    QVERIFY(!MasterDigestMatches(digest, QStringLiteral("s3cret")));
    QVERIFY(RunTool({QStringLiteral("master-digest")}, "s3cret pw\n").out.trimmed() != digest);
    QCOMPARE(RunTool({QStringLiteral("master-digest")}, "\n").exitCode, 1);
}

QTEST_GUILESS_MAIN(TestSettingsTool)
#include "test_settings_tool.moc"
