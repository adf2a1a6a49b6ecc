// The settings-file tool, run as the people around the launcher run it.

#include "platform/forms/vb_text.h"
#include "settings/master_password.h"
#include "settings/settings_record.h"
#include "settings/stored_password.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// stdin is a pipe, so the tool reads the password as one line; a null input closes it at once.
Run RunTool(const QStringList& arguments, const QByteArray& input,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess tool;
    tool.setProcessEnvironment(environment);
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

bool IsRoot() {
    return ::geteuid() == 0;
}

struct FileState {
    QByteArray contents;
    struct stat info {};
};

FileState StateOf(const QString& path) {
    FileState state;
    ::lstat(QFile::encodeName(path).constData(), &state.info);
    QFile file(path);
    if (state.info.st_size < (1 << 20) && S_ISREG(state.info.st_mode) &&
        file.open(QIODevice::ReadOnly)) {
        state.contents = file.readAll();
    }
    return state;
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// A small file system of its own, which the tests fill up. Needs root.
class TinyDisk {
  public:
    explicit TinyDisk(const QString& folder) : folder_(folder) {
        mounted_ =
            QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=256k"), QStringLiteral("tmpfs"), folder}) == 0;
    }
    ~TinyDisk() {
        if (mounted_)
            QProcess::execute(QStringLiteral("umount"), {folder_});
    }
    bool mounted() const { return mounted_; }

    // Fills the disk with a file until only `leave` bytes are free.
    bool FillLeaving(qint64 leave) {
        struct statvfs disk {};
        if (::statvfs(QFile::encodeName(folder_).constData(), &disk) != 0)
            return false;
        const qint64 free = qint64(disk.f_bavail) * qint64(disk.f_frsize);
        QFile filler(folder_ + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        filler.write(QByteArray(free - leave, 'f'));
        return filler.flush();
    }

  private:
    QString folder_;
    bool mounted_ = false;
};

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
    void fullDiskLeavesTheOldFile_data();
    void fullDiskLeavesTheOldFile();
    void rewriteKeepsOwnerGroupAndMode_data();
    void rewriteKeepsOwnerGroupAndMode();
    void refusedWithoutAsking_data();
    void refusedWithoutAsking();
    void changesMadeWhileTypingAreKept();
    void passwordsTheLoginCannotTake_data();
    void passwordsTheLoginCannotTake();
    void localeEncoding_data();
    void localeEncoding();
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

void TestSettingsTool::fullDiskLeavesTheOldFile_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<qint64>("free");

    QTest::newRow("set-password, no space") << "set-password" << qint64(0);
    QTest::newRow("set-password, 4 KB free") << "set-password" << qint64(4096);
    QTest::newRow("create, no space") << "create" << qint64(0);
    QTest::newRow("create, 4 KB free") << "create" << qint64(4096);
}

void TestSettingsTool::fullDiskLeavesTheOldFile() {
    QFETCH(QString, command);
    QFETCH(qint64, free);
    if (!IsRoot())
        QSKIP("mounting a small file system to fill up needs root");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TinyDisk disk(dir.path());
    QVERIFY2(disk.mounted(), "mount -t tmpfs failed");
    const QString path = dir.filePath(command == u"create" ? "new" : "vorn09");
    if (command == u"set-password") {
        WriteFile(path, Noise(2 * SettingsRecord::Size));
    }
    QVERIFY(disk.FillLeaving(free));
    const FileState before = StateOf(path);

    const Run run = RunTool({command, path}, "abc123\n");
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("无法写入")), qPrintable(run.err));
    QVERIFY(!run.out.contains(QStringLiteral("已")));
    const FileState after = StateOf(path);
    QCOMPARE(after.contents, before.contents);
    QCOMPARE(after.info.st_ino, before.info.st_ino);
    const QStringList left =
        command == u"create" ? QStringList{"filler"} : QStringList{"filler", "vorn09"};
    QCOMPARE(Entries(dir.path()), left);
}

void TestSettingsTool::rewriteKeepsOwnerGroupAndMode_data() {
    QTest::addColumn<uint>("owner");
    QTest::addColumn<uint>("group");
    QTest::addColumn<uint>("mode");

    QTest::newRow("teacher's file 0640") << 65534u << 65534u << 0640u;
    QTest::newRow("root's, group nogroup, setgid 2660") << 0u << 65534u << 02660u;
    QTest::newRow("root's 0600") << 0u << 0u << 0600u;
}

void TestSettingsTool::rewriteKeepsOwnerGroupAndMode() {
    QFETCH(uint, owner);
    QFETCH(uint, group);
    QFETCH(uint, mode);
    if (!IsRoot())
        QSKIP("giving a file to another user needs root");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("vorn09"));
    WriteFile(path, Noise(SettingsRecord::Size));
    const QByteArray name = QFile::encodeName(path);
    QCOMPARE(::chown(name.constData(), owner, group), 0);
    QCOMPARE(::chmod(name.constData(), mode), 0);

    const Run run = RunTool({QStringLiteral("set-password"), path}, "abc123\n");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(DecodedPassword(path), QStringLiteral("abc123"));
    const FileState after = StateOf(path);
    QCOMPARE(uint(after.info.st_uid), owner);
    QCOMPARE(uint(after.info.st_gid), group);
    QCOMPARE(uint(after.info.st_mode & 07777), mode);
}

void TestSettingsTool::refusedWithoutAsking_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    QTest::newRow("read-only file") << "read-only" << QStringLiteral("只读");
    QTest::newRow("a second name (hard link)") << "hard link" << QStringLiteral("硬链接");
    QTest::newRow("named pipe") << "pipe" << QStringLiteral("不是普通文件");
    QTest::newRow("link to /dev/zero") << "device" << QStringLiteral("不是普通文件");
    QTest::newRow("folder") << "folder" << QStringLiteral("不是普通文件");
    QTest::newRow("64 GiB sparse file") << "sparse" << QStringLiteral("不是设置文件");
}

// Each is refused at once, before a password is asked for (none is given), and left as it was.
void TestSettingsTool::refusedWithoutAsking() {
    QFETCH(QString, kind);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("vorn09"));
    const QByteArray name = QFile::encodeName(path);
    if (kind == u"pipe") {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (kind == u"device") {
        QCOMPARE(::symlink("/dev/zero", name.constData()), 0);
    } else if (kind == u"folder") {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("vorn09")));
    } else {
        WriteFile(path, Noise(SettingsRecord::Size));
    }
    if (kind == u"read-only")
        QCOMPARE(::chmod(name.constData(), 0444), 0);
    if (kind == u"hard link")
        QCOMPARE(::link(name.constData(), (name + ".old").constData()), 0);
    if (kind == u"sparse")
        QCOMPARE(::truncate(name.constData(), 64LL << 30), 0);
    const QStringList entries = Entries(dir.path());
    const FileState before = StateOf(path);

    const Run run = RunTool({QStringLiteral("set-password"), path}, {});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    const FileState after = StateOf(path);
    QCOMPARE(after.contents, before.contents);
    QCOMPARE(after.info.st_ino, before.info.st_ino);
    QCOMPARE(after.info.st_mode, before.info.st_mode);
    QCOMPARE(after.info.st_blocks, before.info.st_blocks);
    QCOMPARE(Entries(dir.path()), entries);
}

// The teaching system saves its settings while the teacher types the new password: the tool
// reads the file after the password, so the saved bytes stay.
void TestSettingsTool::changesMadeWhileTypingAreKept() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("vorn09"));
    const QByteArray original = Noise(SettingsRecord::Size);
    WriteFile(path, original);

    QProcess tool;
    tool.start(QStringLiteral(CHENGLING_SETTINGS_TOOL), {QStringLiteral("set-password"), path});
    QVERIFY(tool.waitForStarted());
    QTest::qWait(500);  // the teacher is typing
    QByteArray saved = original;
    saved[10] = char(~saved[10]);
    saved[SettingsRecord::TextGroup2Offset] = 'Z';
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(saved), saved.size());
    }
    tool.write("abc123\n");
    tool.closeWriteChannel();
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 0);

    const QByteArray after = Contents(path);
    QCOMPARE(after.first(SettingsRecord::PasswordCodes0Offset),
             saved.first(SettingsRecord::PasswordCodes0Offset));
    QCOMPARE(after.sliced(SettingsRecord::PasswordCodes1Offset),
             saved.sliced(SettingsRecord::PasswordCodes1Offset));
    QCOMPARE(DecodedPassword(path), QStringLiteral("abc123"));
}

void TestSettingsTool::passwordsTheLoginCannotTake_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QByteArray longest(32767, 'a');
    QTest::newRow("Tab") << "set-password" << QByteArray("ab\tcd\n") << 1
                         << QStringLiteral("控制字符");
    QTest::newRow("Escape") << "set-password"
                            << QByteArray(
                                   "ab\x1b"
                                   "cd\n")
                            << 1 << QStringLiteral("控制字符");
    QTest::newRow("Delete") << "create"
                            << QByteArray(
                                   "ab\x7f"
                                   "cd\n")
                            << 1 << QStringLiteral("控制字符");
    QTest::newRow("master, Tab") << "master-digest" << QByteArray("pass\tword\n") << 1
                                 << QStringLiteral("控制字符");
    QTest::newRow("master, NUL") << "master-digest" << QByteArray("pass\0word\n", 10) << 1
                                 << QStringLiteral("控制字符");
    QTest::newRow("master, as long as the box holds") << "master-digest" << longest + '\n'
                                                      << 0 << QString();
    QTest::newRow("master, one longer than the box holds") << "master-digest" << longest + "a\n"
                                                           << 1 << QStringLiteral("太长");
    QTest::newRow("master, a 4 MB line") << "master-digest" << QByteArray(4 << 20, 'a') + '\n'
                                         << 1 << QStringLiteral("太长");
}

void TestSettingsTool::passwordsTheLoginCannotTake() {
    QFETCH(QString, command);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("vorn09"));
    const QByteArray contents = Noise(SettingsRecord::Size);
    if (command == u"set-password")
        WriteFile(path, contents);
    QStringList arguments{command};
    if (command != u"master-digest")
        arguments << path;

    const Run run = RunTool(arguments, input);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    if (command == u"set-password")
        QCOMPARE(Contents(path), contents);
    if (command == u"create")
        QVERIFY(!QFileInfo::exists(path));
    if (exitCode == 0)
        QVERIFY(MasterDigestMatches(run.out.trimmed(), QString::fromLatin1(input.chopped(1))));
}

void TestSettingsTool::localeEncoding_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("password");

    QTest::newRow("create") << "create" << QStringLiteral("中文A");
    QTest::newRow("master-digest") << "master-digest" << QStringLiteral("主密码丙");
}

// In a GB18030 terminal what is typed and what is shown are GB18030.
void TestSettingsTool::localeEncoding() {
    QFETCH(QString, command);
    QFETCH(QString, password);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString locales = dir.filePath(QStringLiteral("locales"));
    QVERIFY(QDir().mkpath(locales));
    const int made =
        QProcess::execute(QStringLiteral("localedef"),
                          {QStringLiteral("-i"), QStringLiteral("zh_CN"), QStringLiteral("-f"),
                           QStringLiteral("GB18030"), locales + QStringLiteral("/zh_CN.GB18030")});
    if (made != 0)
        QSKIP("localedef cannot make a GB18030 locale here (Debian package locales)");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LOCPATH"), locales);
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("zh_CN.GB18030"));
    QStringEncoder gb18030("GB18030");
    QVERIFY(gb18030.isValid());

    const QString path = dir.filePath(QStringLiteral("vorn09"));
    QStringList arguments{command};
    if (command == u"create")
        arguments << path;
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(CHENGLING_SETTINGS_TOOL), arguments);
    QVERIFY(tool.waitForStarted());
    tool.write(gb18030(password + u'\n'));
    tool.closeWriteChannel();
    QVERIFY(tool.waitForFinished(30000));
    const QByteArray out = tool.readAllStandardOutput();
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
    if (command == u"create") {
        QCOMPARE(DecodedPassword(path), password);
        QCOMPARE(out, QByteArray(gb18030(QStringLiteral("已创建设置文件 %1。\n").arg(path))));
    } else {
        QVERIFY(MasterDigestMatches(QString::fromLatin1(out.trimmed()), password));
    }
}

QTEST_GUILESS_MAIN(TestSettingsTool)
#include "test_settings_tool.moc"
