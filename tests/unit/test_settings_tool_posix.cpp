// The settings-file tool against what only a POSIX system can set up: a full disk, owners and
// modes, pipes and devices, a GB18030 locale.

#include "settings/master_password.h"
#include "settings_tool_run.h"

#include <QStringEncoder>
#include <QTemporaryDir>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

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

}  // namespace

class TestSettingsToolPosix : public QObject {
    Q_OBJECT

  private slots:
    void fullDisk_data();
    void fullDisk();
    void setPasswordKeepsTheFile_data();
    void setPasswordKeepsTheFile();
    void lockedByAnotherProgram();
    void rewriteKeepsOwnerGroupAndMode_data();
    void rewriteKeepsOwnerGroupAndMode();
    void refusedWithoutAsking_data();
    void refusedWithoutAsking();
    void localeEncoding_data();
    void localeEncoding();

  private:
    std::optional<QTemporaryDir> gb18030Locale_;
    bool gb18030Made_ = false;
};

void TestSettingsToolPosix::fullDisk_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<qint64>("free");

    QTest::newRow("set-password, no space") << "set-password" << qint64(0);
    QTest::newRow("set-password, 4 KB free") << "set-password" << qint64(4096);
    QTest::newRow("create, no space") << "create" << qint64(0);
    QTest::newRow("create, 4 KB free, a short write") << "create" << qint64(4096);
}

// set-password needs no new space: it changes the password in place and keeps every other byte.
// create fails without leaving anything behind, and says why in Chinese.
void TestSettingsToolPosix::fullDisk() {
    QFETCH(QString, command);
    QFETCH(qint64, free);
    if (!IsRoot())
        QSKIP("mounting a small file system to fill up needs root");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TinyDisk disk(dir.path());
    QVERIFY2(disk.mounted(), "mount -t tmpfs failed");
    const bool create = command == u"create";
    const QString path = dir.filePath(create ? "new" : "vorn09");
    const QByteArray noise = Noise(2 * SettingsRecord::Size);
    if (!create) {
        WriteFile(path, noise);
    }
    QVERIFY(disk.FillLeaving(free));
    const FileState before = StateOf(path);

    const Run run = RunTool({command, path}, "abc123\n");
    const FileState after = StateOf(path);
    if (create) {
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("无法创建")) &&
                     run.err.contains(QStringLiteral("磁盘空间不足")) &&
                     run.err.contains(QStringLiteral("没有创建任何文件")),
                 qPrintable(run.err));
        QVERIFY2(!run.err.contains(QStringLiteral("原文件")), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        QCOMPARE(Entries(dir.path()), QStringList{"filler"});
        return;
    }
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(after.info.st_ino, before.info.st_ino);
    QCOMPARE(after.contents.size(), noise.size());
    QCOMPARE(after.contents.first(SettingsRecord::PasswordCodes0Offset),
             noise.first(SettingsRecord::PasswordCodes0Offset));
    QCOMPARE(after.contents.sliced(SettingsRecord::PasswordCodes1Offset),
             noise.sliced(SettingsRecord::PasswordCodes1Offset));
    QCOMPARE(DecodedPassword(path), QStringLiteral("abc123"));
    QCOMPARE(Entries(dir.path()), (QStringList{"filler", "vorn09"}));
}

void TestSettingsToolPosix::setPasswordKeepsTheFile_data() {
    QTest::addColumn<QString>("kind");

    QTest::newRow("access list entry and extended attribute") << "acl and xattr";
    QTest::newRow("held open by a program that saves later") << "held open";
    QTest::newRow("a second name (hard link)") << "hard link";
}

// The password's bytes are changed in the file itself: whatever belongs to the file stays, and
// a program that holds it open writes into the same file as everyone else reads.
void TestSettingsToolPosix::setPasswordKeepsTheFile() {
    QFETCH(QString, kind);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("vorn09"));
    const QString second = dir.filePath(QStringLiteral("vorn09.old"));
    const QByteArray noise = Noise(SettingsRecord::Size);
    WriteFile(path, noise);
    const QByteArray name = QFile::encodeName(path);
    const QByteArray attribute("user.chengling.origin");
    const QByteArray attributeValue("classroom 3");
    if (kind == u"acl and xattr") {
        const int set = QProcess::execute(
            QStringLiteral("setfacl"), {QStringLiteral("-m"), QStringLiteral("u:65534:rw"), path});
        QVERIFY2(set == 0, "setfacl failed (Debian package acl)");
        QCOMPARE(::setxattr(name.constData(), attribute.constData(), attributeValue.constData(),
                            size_t(attributeValue.size()), 0),
                 0);
    }
    if (kind == u"hard link")
        QCOMPARE(::link(name.constData(), QFile::encodeName(second).constData()), 0);
    QFile held(path);
    if (kind == u"held open")
        QVERIFY(held.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
    const FileState before = StateOf(path);

    const Run run = RunTool({QStringLiteral("set-password"), path}, "abc123\n");
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(DecodedPassword(path), QStringLiteral("abc123"));
    QCOMPARE(StateOf(path).info.st_ino, before.info.st_ino);

    if (kind == u"acl and xattr") {
        QProcess get;
        get.start(QStringLiteral("getfacl"), {QStringLiteral("-n"), QStringLiteral("-c"), path});
        QVERIFY(get.waitForFinished());
        QVERIFY2(get.readAllStandardOutput().contains("user:65534:rw-"), "the ACL entry is gone");
        char value[64] = {};
        QCOMPARE(::getxattr(name.constData(), attribute.constData(), value, sizeof value),
                 ssize_t(attributeValue.size()));
        QCOMPARE(QByteArray(value), attributeValue);
    }
    if (kind == u"held open") {
        const QByteArray saved("saved later");
        QVERIFY(held.seek(SettingsRecord::TextGroup2Offset));
        QCOMPARE(held.write(saved), saved.size());
        held.close();
        const QByteArray after = Contents(path);
        QCOMPARE(after.sliced(SettingsRecord::TextGroup2Offset, saved.size()), saved);
        QCOMPARE(DecodedPassword(path), QStringLiteral("abc123"));
    }
    if (kind == u"hard link") {
        QCOMPARE(DecodedPassword(second), QStringLiteral("abc123"));
        QCOMPARE(Contents(second), Contents(path));
    }
}

// A program that locks the file while it saves it: the file is in use, not damaged.
void TestSettingsToolPosix::lockedByAnotherProgram() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("vorn09"));
    const QByteArray noise = Noise(SettingsRecord::Size);
    WriteFile(path, noise);
    QFile saving(path);
    QVERIFY(saving.open(QIODevice::ReadWrite));
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    QCOMPARE(::fcntl(saving.handle(), F_SETLK, &lock), 0);

    const Run run = RunTool({QStringLiteral("set-password"), path}, "abc123\n");
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("文件正被其他程序使用")) &&
                 run.err.contains(QStringLiteral("请关闭正在使用该文件的程序，然后再试一次")),
             qPrintable(run.err));
    QVERIFY2(!run.err.contains(QStringLiteral("删除")), qPrintable(run.err));
    QCOMPARE(Contents(path), noise);
}

void TestSettingsToolPosix::rewriteKeepsOwnerGroupAndMode_data() {
    QTest::addColumn<uint>("owner");
    QTest::addColumn<uint>("group");
    QTest::addColumn<uint>("mode");

    QTest::newRow("teacher's file 0640") << 65534u << 65534u << 0640u;
    QTest::newRow("root's, group nogroup, setgid 2660") << 0u << 65534u << 02660u;
    QTest::newRow("root's 0600") << 0u << 0u << 0600u;
}

void TestSettingsToolPosix::rewriteKeepsOwnerGroupAndMode() {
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
void TestSettingsToolPosix::refusedWithoutAsking_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    QTest::newRow("read-only file") << "read-only" << QStringLiteral("只读");
    QTest::newRow("named pipe") << "pipe" << QStringLiteral("不是普通文件");
    QTest::newRow("link to /dev/zero") << "device" << QStringLiteral("不是普通文件");
    QTest::newRow("folder") << "folder" << QStringLiteral("不是普通文件");
    QTest::newRow("64 GiB sparse file") << "sparse" << QStringLiteral("不是设置文件");
    // Reading a process's memory at address 0 fails with an I/O error, as a failing disk does.
    QTest::newRow("I/O error, may pass") << "io error" << QStringLiteral("请稍后再试一次");
}

// Each is refused at once, before a password is asked for (none is given), and left as it was.
void TestSettingsToolPosix::refusedWithoutAsking() {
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
    } else if (kind == u"io error") {
        QCOMPARE(::symlink("/proc/self/mem", name.constData()), 0);
    } else if (kind == u"folder") {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("vorn09")));
    } else {
        WriteFile(path, Noise(SettingsRecord::Size));
    }
    if (kind == u"read-only")
        QCOMPARE(::chmod(name.constData(), 0444), 0);
    if (kind == u"sparse")
        QCOMPARE(::truncate(name.constData(), 64LL << 30), 0);
    const QStringList entries = Entries(dir.path());
    const FileState before = StateOf(path);

    const Run run = RunTool({QStringLiteral("set-password"), path}, {});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY2(!run.err.contains(QStringLiteral("删除")), qPrintable(run.err));
    const FileState after = StateOf(path);
    QCOMPARE(after.contents, before.contents);
    QCOMPARE(after.info.st_ino, before.info.st_ino);
    QCOMPARE(after.info.st_mode, before.info.st_mode);
    QCOMPARE(after.info.st_blocks, before.info.st_blocks);
    QCOMPARE(Entries(dir.path()), entries);
}
void TestSettingsToolPosix::localeEncoding_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("password");

    QTest::newRow("create") << "create" << QStringLiteral("中文A");
    QTest::newRow("master-digest") << "master-digest" << QStringLiteral("主密码丙");
}

// In a GB18030 terminal what is typed and what is shown are GB18030.
void TestSettingsToolPosix::localeEncoding() {
    QFETCH(QString, command);
    QFETCH(QString, password);

    // Made once for every row: localedef takes seconds.
    if (!gb18030Locale_) {
        gb18030Locale_.emplace();
        const int made = QProcess::execute(
            QStringLiteral("localedef"),
            {QStringLiteral("-i"), QStringLiteral("zh_CN"), QStringLiteral("-f"),
             QStringLiteral("GB18030"), gb18030Locale_->filePath(QStringLiteral("zh_CN.GB18030"))});
        gb18030Made_ = made == 0;
    }
    if (!gb18030Made_)
        QSKIP("localedef cannot make a GB18030 locale here (Debian package locales)");
    const QString locales = gb18030Locale_->path();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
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
QTEST_GUILESS_MAIN(TestSettingsToolPosix)
#include "test_settings_tool_posix.moc"
