// The settings-file tool, run as the people around the launcher run it.

#include "../support/unreadable_file.h"
#include "settings/master_password.h"
#include "settings/password_encoder.h"
#include "settings/settings_file_writer.h"
#include "settings_tool_run.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// Runs the settings tool as a separate program through RunTool, feeding a password on standard
// input and checking its exit code, its standard output and error, and the files left behind.
// usage and refused are driven by rows: each row of usage_data or refused_data is one command
// line, or one file paired with one input, and the folder checks make sure a refused command
// leaves the folder as it found it. createCheckAndSetPassword chains create, check and
// set-password on the same files, so each later step reads what an earlier one wrote. masterDigest
// and checkAFileKeptFromBeingRead cover the digest command and a file another program keeps from
// being read.
class TestSettingsTool : public QObject {
    Q_OBJECT

  private slots:
    void usage_data();
    void usage();
    void createCheckAndSetPassword();
    void refused_data();
    void refused();
    void masterDigest();
    void checkAFileKeptFromBeingRead();
};

// Each row is a command line the tool must answer with its usage text: no arguments, a command
// without a file, an unknown command, a password given as an argument, and master-digest given an
// argument.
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
    // The current folder is moved into the temporary one so that a relative name such as "f" or
    // "x", if the tool acted on it, would land where the emptiness check below can see it.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    // A password line is offered anyway, so a tool that went on to read one would find input
    // rather than an empty stream.
    const Run run = RunTool(arguments, "secret\n");
    // The old folder is restored before any comparison, because a failing QCOMPARE returns from
    // the slot and would otherwise leave the process inside a folder that QTemporaryDir then
    // removes.
    QVERIFY(QDir::setCurrent(before));
    // Exit code 2 marks a usage error, apart from the 1 that refused() expects; 用法 is "usage".
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("用法")), qPrintable(run.err));
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestSettingsTool::createCheckAndSetPassword() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString created = dir.filePath(QStringLiteral("vorn09"));

    // create takes its password from the input line and must write exactly one record: every byte
    // of OtherSettings and every code of PasswordCodes1 is zero, and the first password decodes
    // back to the typed text.
    Run run = RunTool({QStringLiteral("create"), created}, "123456\n");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(Contents(created).size(), SettingsRecord::Size);
    const SettingsRecord record = ReadSettingsRecordFile(created);
    QVERIFY(std::all_of(record.OtherSettings.begin(), record.OtherSettings.end(),
                        [](quint8 byte) { return byte == 0; }));
    QVERIFY(std::all_of(record.PasswordCodes1.begin(), record.PasswordCodes1.end(),
                        [](qint16 code) { return code == 0; }));
    QCOMPARE(DecodedPassword(created), QStringLiteral("123456"));

    // check gets no input and reports only the length (长度为 6 个字符, six characters for "123456");
    // the password itself must appear on neither stream.
    run = RunTool({QStringLiteral("check"), created}, {});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(QStringLiteral("长度为 6 个字符")), qPrintable(run.out));
    QVERIFY(!run.out.contains(QStringLiteral("123456")) &&
            !run.err.contains(QStringLiteral("123456")));

    // A file full of noise: only the first password's 64 bytes may change.
    const QString noisy = dir.filePath(QStringLiteral("noisy"));
    // 2 × Size + 17 bytes is more than one record and not a whole number of them, so set-password
    // is shown to accept a longer file and keep its tail.
    const QByteArray noise = NoisySettings(2 * SettingsRecord::Size + 17);
    WriteFile(noisy, noise);
    // Only the first line counts: the CR of the CRLF ending is dropped with the line end, so "new
    // pass 7" is stored and the second line stays unused.
    run = RunTool({QStringLiteral("set-password"), noisy}, "new pass 7\r\nignored\n");
    QCOMPARE(run.exitCode, 0);
    const QByteArray after = Contents(noisy);
    QCOMPARE(after.size(), noise.size());
    QCOMPARE(after.first(SettingsRecord::PasswordCodes0Offset),
             noise.first(SettingsRecord::PasswordCodes0Offset));
    QCOMPARE(after.sliced(SettingsRecord::PasswordCodes1Offset),
             noise.sliced(SettingsRecord::PasswordCodes1Offset));
    QCOMPARE(DecodedPassword(noisy), QStringLiteral("new pass 7"));
    // check must accept the rewritten noisy file too, so what set-password wrote passes the rules
    // check applies.
    QCOMPARE(RunTool({QStringLiteral("check"), noisy}, {}).exitCode, 0);

    // Only the two files the test made may remain, hidden and system entries included: no
    // temporary, backup or lock file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList({QStringLiteral("noisy"), QStringLiteral("vorn09")}));
}

void TestSettingsTool::refused_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("contents");  // null: no file there
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // A noisy full-size record; rows needing a sound file use it as it is, others cut it short or
    // change two of its bytes.
    const QByteArray record = NoisySettings(SettingsRecord::Size);
    QByteArray overflowing = record;
    overflowing[SettingsRecord::PasswordCodes0Offset] = '\x2E';  // 31534 = 0x7B2E
    overflowing[SettingsRecord::PasswordCodes0Offset + 1] = '\x7B';

    // Whatever else has the file's name is left alone: its stored password does not decode.
    QTest::newRow("set-password, a file of zeros")
        << "set-password" << QByteArray(SettingsRecord::Size, '\0') << QByteArray("abc\n") << 1
        << QStringLiteral("把它移走后用 create");
    QTest::newRow("set-password, noise")
        << "set-password" << Noise(SettingsRecord::Size) << QByteArray("abc\n") << 1
        << QStringLiteral("把它移走后用 create");
    // The first four records' worth of the tool's own binary: a file of plausible size that is no
    // settings file.
    QTest::newRow("set-password, a program (this tool) given by mistake")
        << "set-password"
        << Contents(QStringLiteral(CHENGLING_SETTINGS_TOOL)).first(4 * SettingsRecord::Size)
        << QByteArray("abc\n") << 1 << QStringLiteral("把它移走后用 create");
    QTest::newRow("character out of the code page")
        << "set-password" << record << Typed(QStringLiteral("ab澄\n")) << 1
        << QStringLiteral("无法保存");
    // An empty line gives 密码为空 (the password is empty); no input at all, in the next row, gives
    // 没有读到密码 (no password was read).
    QTest::newRow("empty line") << "set-password" << record << QByteArray("\n") << 1
                                << QStringLiteral("密码为空");
    QTest::newRow("no input at all")
        << "set-password" << record << QByteArray() << 1 << QStringLiteral("没有读到密码");
    QTest::newRow("leading space")
        << "set-password" << record << QByteArray(" abc\n") << 1 << QStringLiteral("空格");
    QTest::newRow("not text in the locale's encoding")
        << "set-password" << record << QByteArray("ab\xFF\n") << 1 << TypedEncodingName();
    QTest::newRow("record 1 incomplete") << "set-password" << record.first(4618)
                                         << QByteArray("abc\n") << 1 << QStringLiteral("不完整");
    QTest::newRow("create over an existing file")
        << "create" << record << QByteArray("abc\n") << 1 << QStringLiteral("已经存在");
    QTest::newRow("check, password overflows")
        << "check" << overflowing << QByteArray() << 1 << QStringLiteral("溢出");
    QTest::newRow("check, stored password holds a Tab")
        << "check" << NewSettingsFileBytes(EncodePassword(QStringLiteral("ab\tcd"))) << QByteArray()
        << 1 << QStringLiteral("含有 Tab、零字符或其他控制字符");
    // The explicit length 5 keeps "cd" after the zero character, which fromUtf16 would otherwise
    // stop at.
    QTest::newRow("check, stored password holds a zero character")
        << "check" << NewSettingsFileBytes(EncodePassword(QString::fromUtf16(u"ab\0cd", 5)))
        << QByteArray() << 1 << QStringLiteral("含有 Tab、零字符或其他控制字符");
    QTest::newRow("check, record incomplete")
        << "check" << record.first(100) << QByteArray() << 1 << QStringLiteral("只有 100 字节");

    // Passwords the login cannot take: control characters cannot be typed into its box.
    QTest::newRow("Tab") << "set-password" << record << QByteArray("ab\tcd\n") << 1
                         << QStringLiteral("控制字符");
    // The literal is split because a hex escape takes every hex digit after it, so "\x1bcd" would
    // be one escape; the Delete row splits "\x7f" for the same reason.
    QTest::newRow("Escape") << "set-password" << record
                            << QByteArray(
                                   "ab\x1b"
                                   "cd\n")
                            << 1 << QStringLiteral("控制字符");
    // With no file given, a refused create must also leave the folder empty, which refused()
    // checks.
    QTest::newRow("Delete") << "create" << QByteArray()
                            << QByteArray(
                                   "ab\x7f"
                                   "cd\n")
                            << 1 << QStringLiteral("控制字符");
    QTest::newRow("master, Tab") << "master-digest" << QByteArray() << QByteArray("pass\tword\n")
                                 << 1 << QStringLiteral("控制字符");
    // The length 10 keeps the bytes after the NUL that the literal's zero would otherwise end.
    QTest::newRow("master, NUL") << "master-digest" << QByteArray()
                                 << QByteArray("pass\0word\n", 10) << 1
                                 << QStringLiteral("控制字符");
    // The login's box takes any length Qt allows; the tool takes lines far longer than anyone
    // types, and refuses a stream without a line end (a device given by mistake) once it passes
    // its bound, without holding it all.
    QTest::newRow("master, a 4 MB line taken")
        << "master-digest" << QByteArray() << QByteArray(4 << 20, 'a') + '\n'
        << 0 << QString();
    // 1 << 20 is 1,048,576 copies of 密, given in the encoding Typed produces.
    QTest::newRow("master, 4 MB of Chinese taken")
        << "master-digest" << QByteArray() << Typed(QString(1 << 20, u'密')) + '\n'
        << 0 << QString();
    // 65 << 20 is 68,157,440 bytes with no line end at all; the tool must refuse it with 太长 (too
    // long).
    QTest::newRow("master, 65 MB without a line end")
        << "master-digest" << QByteArray() << QByteArray(65 << 20, 'a') << 1
        << QStringLiteral("太长");
    QTest::newRow("check, stored password does not decode")
        << "check" << Noise(SettingsRecord::Size) << QByteArray() << 1
        << QStringLiteral("无法解码");
}

// What the tool refuses it says on standard error, and it leaves the folder as it was.
void TestSettingsTool::refused() {
    QFETCH(QString, command);
    QFETCH(QByteArray, contents);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("vorn09"));
    if (!contents.isNull())
        WriteFile(path, contents);
    QStringList arguments{command};
    // master-digest takes no file, so only the other commands get the path.
    if (command != u"master-digest")
        arguments << path;

    const Run run = RunTool(arguments, input);
    QCOMPARE(run.exitCode, exitCode);
    // For rows expecting exit 0 the message is an empty QString, which any string contains, so
    // this passes and the digest check below does the work.
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    if (!contents.isNull())
        QCOMPARE(Contents(path), contents);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             contents.isNull() ? QStringList() : QStringList{QStringLiteral("vorn09")});
    // chopped(1) drops the line end so the digest is checked against the password as typed.
    if (exitCode == 0)
        QVERIFY(MasterDigestMatches(run.out.trimmed(), QString::fromLocal8Bit(input.chopped(1))));
}

void TestSettingsTool::masterDigest() {
    const Run run = RunTool({QStringLiteral("master-digest")}, "s3cret pw\n");
    QCOMPARE(run.exitCode, 0);
    const QString digest = run.out.trimmed();
    // The digest must not hold the password, and must match the whole password but not a prefix of
    // it.
    QVERIFY(!digest.contains(QStringLiteral("s3cret")));
    QVERIFY(MasterDigestMatches(digest, QStringLiteral("s3cret pw")));
    QVERIFY(!MasterDigestMatches(digest, QStringLiteral("s3cret")));
    // A second run on the same password gives a different digest, so the digest is not a fixed
    // function of the password alone.
    QVERIFY(RunTool({QStringLiteral("master-digest")}, "s3cret pw\n").out.trimmed() != digest);
    QCOMPARE(RunTool({QStringLiteral("master-digest")}, "\n").exitCode, 1);
}

// On Windows another program holds the file open without sharing it: it is in use, not damaged,
// and the system's words are not wrapped in a second full stop.
void TestSettingsTool::checkAFileKeptFromBeingRead() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("vorn09"));
    WriteFile(path, Noise(SettingsRecord::Size));
    const UnreadableFile unreadable(path);
    // UnreadableFile keeps the file from this process while it lives; where this process can read
    // it anyway, the test is skipped.
    if (!unreadable.StopsThisProcess())
        QSKIP("this process reads the file anyway (root)");

    const Run run = RunTool({QStringLiteral("check"), path}, {});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(UnreadableFile::Cause()), qPrintable(run.err));
    QVERIFY2(!run.err.contains(QStringLiteral("。）")), qPrintable(run.err));
}

// Runs the slots under a QCoreApplication; no GUI is needed.
QTEST_GUILESS_MAIN(TestSettingsTool)
#include "test_settings_tool.moc"
