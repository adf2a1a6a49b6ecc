// The settings-file tool against what only a POSIX system can set up: a full disk, owners and
// modes, pipes and devices, a GB18030 locale.

#include "../support/fuse_disk.h"
#include "settings/master_password.h"
#include "settings_tool_run.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <algorithm>

// Registers FuseDisk::Stall with Qt's meta-type system, so that stalledStorage_data can use it as
// a column type and stalledStorage can QFETCH it.
Q_DECLARE_METATYPE(FuseDisk::Stall)

#include <optional>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Effective user id 0; the tests that mount, bind or chown skip without it.
bool IsRoot() {
    return ::geteuid() == 0;
}

// A snapshot of a path taken before and after the tool runs, to show that neither the bytes nor
// the inode, mode or block count changed.
struct FileState {
    QByteArray contents;
    struct stat info {};
};

FileState StateOf(const QString& path) {
    // lstat describes a link itself rather than what it leads to, so a planted link is compared as
    // a link. If lstat fails, the zeroed info has size 0 and mode 0, and contents stay empty.
    FileState state;
    ::lstat(QFile::encodeName(path).constData(), &state.info);
    QFile file(path);
    // Contents are read only from regular files under 1 MiB: the S_ISREG test comes before open,
    // so a FIFO is never opened for reading and a device or a 64 GiB sparse file is not read
    // whole.
    if (state.info.st_size < (1 << 20) && S_ISREG(state.info.st_mode) &&
        file.open(QIODevice::ReadOnly)) {
        state.contents = file.readAll();
    }
    return state;
}

// Every name in the folder, hidden and system ones included, without . and ..; a leftover
// temporary file, link or folder shows up in the comparison.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// A small file system of its own, which the tests fill up. Needs root.
class TinyDisk {
  public:
    // Mounts a 256 KiB tmpfs over folder; mounted_ records whether mount exited 0, and fullDisk
    // stops on mounted() before it fills anything.
    explicit TinyDisk(const QString& folder) : folder_(folder) {
        mounted_ =
            QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=256k"), QStringLiteral("tmpfs"), folder}) == 0;
    }
    // Unmounts only what the constructor mounted, so a failed mount never leads to unmounting
    // whatever lies at folder. Declared after its QTemporaryDir, a TinyDisk is destroyed first, so
    // the tmpfs is gone before the folder is removed.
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
        // f_bavail × f_frsize is the space an unprivileged writer may still use; writing that less
        // leave bytes to filler leaves leave. With 64 free blocks of 4096 bytes and leave 4096,
        // 262,144 bytes are free and 258,048 are written. The write's own result is not checked;
        // the result of flush is what is returned.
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

// The teacher's account in these tests: nobody, who owns nothing else.
constexpr uint kTeacher = 65534;

// Writes bytes to path, closes it, then gives it owner as both user and group and sets mode; false
// on a short write or a failed chown or chmod.
bool MakeFileAs(const QString& path, const QByteArray& bytes, uint owner, uint mode) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), owner, owner) == 0 && ::chmod(name.constData(), mode) == 0;
}

// Runs a command as the teacher. They cannot enter the build tree when it lies in a private folder
// (a clone in /root): the tool runs from a copy in `place`, which they can enter.
Run RunAsTeacher(const QString& place, const QStringList& command, const QByteArray& input) {
    // Walks from place up to the root folder, which itself is not tested: a folder on the way
    // without the execute bit for others would stop the teacher, so the run returns exit -1 with
    // that folder named in err rather than failing inside setpriv.
    for (QString above = place; !QDir(above).isRoot();) {
        if (!QFileInfo(above).permission(QFile::ExeOther))
            return {-1, {}, QStringLiteral("the teacher cannot enter %1").arg(above)};
        above = QFileInfo(above).path();
    }
    // setpriv sets the real and effective user and group ids to the teacher and clears the
    // supplementary groups, then runs command.
    QStringList arguments{QStringLiteral("--reuid=%1").arg(kTeacher),
                          QStringLiteral("--regid=%1").arg(kTeacher),
                          QStringLiteral("--clear-groups")};
    arguments << command;
    // The word "tool" stands for the settings tool. After the three setpriv options the command's
    // first word sits at index 3, so {"tool", "set-password", path} becomes [--reuid=65534,
    // --regid=65534, --clear-groups, copy, set-password, path]. The copy is made once per place
    // and reused.
    if (command.first() == u"tool") {
        const QString copy = QDir(place).filePath(QStringLiteral("chengling-settings"));
        if (!QFile::exists(copy) && !QFile::copy(QStringLiteral(CHENGLING_SETTINGS_TOOL), copy))
            return {-1, {}, QStringLiteral("cannot copy the tool")};
        arguments[3] = copy;
    }
    QProcess process;
    process.start(QStringLiteral("setpriv"), arguments);
    // The whole input is written before the write channel closes, so the command sees end of input
    // right after it.
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(30000);
    // A run that did not end normally, a crash included, reports exit -1; both streams are decoded
    // in the local 8-bit encoding.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// The processes started from `ancestor`, its children's children too.
QList<pid_t> Descendants(pid_t ancestor) {
    // Breadth-first: found starts with ancestor, and the pass for entry i scans /proc for
    // processes whose parent is found[i], appending new ones, so grandchildren are found when
    // their parent's turn comes.
    QList<pid_t> found{ancestor};
    for (qsizetype i = 0; i < found.size(); ++i) {
        const QStringList all = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
        for (const QString& entry : all) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            // The command name in /proc/<pid>/stat may hold spaces or parentheses, so the line is
            // cut after the last ')': for "812 (a b) S 800 ..." the fields are "S", "800", ...,
            // and fields[1] is the parent id.
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            const pid_t pid = pid_t(entry.toInt());
            // contains keeps a process from being appended twice, so the loop ends once a pass
            // adds nothing new.
            if (fields.size() > 1 && fields[1].toInt() == found[i] && !found.contains(pid))
                found.append(pid);
        }
    }
    // The ancestor is dropped, so the list holds only its descendants.
    found.removeFirst();
    return found;
}

// Whether `pid` is inside the system call `number` (stopped there by a tracer, or waiting in it).
bool InSystemCall(pid_t pid, long number) {
    // /proc/<pid>/syscall starts with the number of the call the process is in; a file that cannot
    // be opened counts as not in the call.
    QFile call(QStringLiteral("/proc/%1/syscall").arg(pid));
    return call.open(QIODevice::ReadOnly) && call.readAll().split(' ').first().toLong() == number;
}

}  // namespace

// Each slot with a _data partner runs once per row; slots needing root, strace, a FUSE disk or
// localedef skip where these are missing.
class TestSettingsToolPosix : public QObject {
    Q_OBJECT

  private slots:
    void fullDisk_data();
    void fullDisk();
    void setPasswordKeepsTheFile_data();
    void setPasswordKeepsTheFile();
    void lockedByAnotherProgram();
    void anotherSetPasswordWritesMeanwhile();
    void storageWithoutLocks();
    void rewriteKeepsOwnerGroupAndMode_data();
    void rewriteKeepsOwnerGroupAndMode();
    void refusedWithoutAsking_data();
    void refusedWithoutAsking();
    void rootRefusesWhatATeacherPlanted_data();
    void rootRefusesWhatATeacherPlanted();
    void withoutPermissionsOrHardLinks_data();
    void withoutPermissionsOrHardLinks();
    void fullStickKeepsNothing_data();
    void fullStickKeepsNothing();
    void stalledStorage_data();
    void stalledStorage();
    void nothingLeftWhenKilledWhileWriting();
    void createNotesAFolderOpenToAll_data();
    void createNotesAFolderOpenToAll();
    void localeEncoding_data();
    void localeEncoding();
    void namesThatAreNotUtf8_data();
    void namesThatAreNotUtf8();
    void createNotes_data();
    void createNotes();
    void createAfterAnInterruptedCreate_data();
    void createAfterAnInterruptedCreate();

  private:
    // The GB18030 locale is built at most once per test run into this folder, which lives as long
    // as the test object; gb18030Made_ records whether localedef succeeded, so later rows skip
    // without trying again.
    std::optional<QTemporaryDir> gb18030Locale_;
    bool gb18030Made_ = false;
};

void TestSettingsToolPosix::fullDisk_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<qint64>("free");

    // Each command runs on a disk with no space left and with 4096 bytes left.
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
    // create gets a fresh name; set-password needs an existing two-record file of noise, written
    // before the disk is filled so its blocks are already taken.
    const QString path = dir.filePath(create ? "new" : "vorn09");
    const QByteArray noise = NoisySettings(2 * SettingsRecord::Size);
    if (!create) {
        WriteFile(path, noise);
    }
    QVERIFY(disk.FillLeaving(free));
    // The snapshot is taken after filling, right before the tool runs.
    const FileState before = StateOf(path);

    const Run run = RunTool({command, path}, "abc123\n");
    const FileState after = StateOf(path);
    if (create) {
        // create must fail naming the cause: 无法创建 (cannot create), 磁盘空间不足 (not enough disk space),
        // 没有创建任何文件 (no file was created). It must not speak of an original file (原文件), as there
        // was none, and only the filler may remain.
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
    // The same inode shows the password was written into the existing file, not into a replacement
    // put under its name.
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
    const QByteArray noise = NoisySettings(SettingsRecord::Size);
    WriteFile(path, noise);
    const QByteArray name = QFile::encodeName(path);
    const QByteArray attribute("user.chengling.origin");
    const QByteArray attributeValue("classroom 3");
    if (kind == u"acl and xattr") {
        // setfacl gives uid 65534 read and write, and the user.* extended attribute is set
        // directly; both belong to the inode, so they survive only if that inode is kept.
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
    // The handle is opened before the tool runs and unbuffered, so its later write goes straight
    // to the file.
    if (kind == u"held open")
        QVERIFY(held.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
    const FileState before = StateOf(path);

    const Run run = RunTool({QStringLiteral("set-password"), path}, "abc123\n");
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(DecodedPassword(path), QStringLiteral("abc123"));
    QCOMPARE(StateOf(path).info.st_ino, before.info.st_ino);

    if (kind == u"acl and xattr") {
        QProcess get;
        // getfacl -n prints numeric ids and -c leaves out the header; the entry must still read
        // user:65534:rw-.
        get.start(QStringLiteral("getfacl"), {QStringLiteral("-n"), QStringLiteral("-c"), path});
        QVERIFY(get.waitForFinished());
        QVERIFY2(get.readAllStandardOutput().contains("user:65534:rw-"), "the ACL entry is gone");
        // The 64-byte buffer holds the 11-byte value "classroom 3"; getxattr returns the value's
        // length, and the zero-filled rest ends the string for the QByteArray comparison.
        char value[64] = {};
        QCOMPARE(::getxattr(name.constData(), attribute.constData(), value, sizeof value),
                 ssize_t(attributeValue.size()));
        QCOMPARE(QByteArray(value), attributeValue);
    }
    if (kind == u"held open") {
        const QByteArray saved("saved later");
        // The held handle writes after the tool: its bytes appear in the file the path names and
        // the tool's password is still there, which holds only if the tool wrote into that same
        // file.
        QVERIFY(held.seek(SettingsRecord::TextGroup2Offset));
        QCOMPARE(held.write(saved), saved.size());
        held.close();
        const QByteArray after = Contents(path);
        QCOMPARE(after.sliced(SettingsRecord::TextGroup2Offset, saved.size()), saved);
        QCOMPARE(DecodedPassword(path), QStringLiteral("abc123"));
    }
    if (kind == u"hard link") {
        // The second name sees the new password and identical bytes, so both names still lead to
        // one inode.
        QCOMPARE(DecodedPassword(second), QStringLiteral("abc123"));
        QCOMPARE(Contents(second), Contents(path));
    }
}

// A program that locks the file while it saves it: the file is in use, not damaged.
void TestSettingsToolPosix::lockedByAnotherProgram() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("vorn09"));
    const QByteArray noise = NoisySettings(SettingsRecord::Size);
    WriteFile(path, noise);
    QFile saving(path);
    QVERIFY(saving.open(QIODevice::ReadWrite));
    // A zeroed flock with SEEK_SET, start 0 and length 0 write-locks the whole file; fcntl locks
    // belong to the process, so the tool, a separate process, meets this lock.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    QCOMPARE(::fcntl(saving.handle(), F_SETLK, &lock), 0);

    const Run run = RunTool({QStringLiteral("set-password"), path}, "abc123\n");
    // Expected: exit 1, 文件正被其他程序使用 (the file is in use by another program) with the advice to
    // close that program and try again, no mention of deleting (删除), and the bytes untouched.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("文件正被其他程序使用")) &&
                 run.err.contains(QStringLiteral("请关闭正在使用该文件的程序，然后再试一次")),
             qPrintable(run.err));
    QVERIFY2(!run.err.contains(QStringLiteral("删除")), qPrintable(run.err));
    QCOMPARE(Contents(path), noise);
}

// Another set-password holds the lock while it writes its password when this one comes to write:
// this one waits for it, and then says that the stored password was just changed, not that a
// program holds the file.
void TestSettingsToolPosix::anotherSetPasswordWritesMeanwhile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("vorn09"));
    WriteFile(path, NoisySettings(SettingsRecord::Size));
    QFile other(path);
    // Unbuffered, so the seek and write below reach the file while the lock is still held.
    QVERIFY(other.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    QCOMPARE(::fcntl(other.handle(), F_SETLK, &lock), 0);

    QProcess tool;
    // Started directly rather than through RunTool, so the test can act while the tool runs.
    tool.start(QStringLiteral(CHENGLING_SETTINGS_TOOL), {QStringLiteral("set-password"), path});
    QVERIFY(tool.waitForStarted());
    tool.write("mine\n");
    tool.closeWriteChannel();
    // The tool's step waits for the lock. (Once the tool has ended, QProcess has no id for it.)
    const pid_t started = pid_t(tool.processId());
    QElapsedTimer waited;
    waited.start();
    // Descendants leaves out the tool itself, so only its child processes are checked: the test
    // looks for the waiting step in a child sitting in clock_nanosleep.
    const auto waiting = [started] {
        const QList<pid_t> steps = Descendants(started);
        return std::any_of(steps.begin(), steps.end(),
                           [](pid_t pid) { return InSystemCall(pid, SYS_clock_nanosleep); });
    };
    // Polls every 10 ms until the tool waits, ends, or 10 s pass; the QVERIFY2 below then tells a
    // tool that never waited from one that is waiting.
    while (!waiting() && tool.state() == QProcess::Running && waited.elapsed() < 10000)
        QTest::qWait(10);
    QVERIFY2(waiting(), "the tool did not wait for the lock");
    // Still holding the lock, this process writes the codes of "theirs" over the first password
    // and only then unlocks, so the tool gets the lock on a file whose password changed after it
    // began.
    const QByteArray theirs = PasswordCodes0Bytes(EncodePassword(QStringLiteral("theirs")));
    QVERIFY(other.seek(SettingsRecord::PasswordCodes0Offset));
    QCOMPARE(other.write(theirs), theirs.size());
    lock.l_type = F_UNLCK;
    QCOMPARE(::fcntl(other.handle(), F_SETLK, &lock), 0);

    tool.waitForFinished(30000);
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    QCOMPARE(tool.state(), QProcess::NotRunning);
    // Expected: exit 1 with 刚刚被另行更改了 (was just changed elsewhere), not the advice meant for a
    // program that holds the file, and "theirs" still stored rather than the tool's "mine".
    QCOMPARE(tool.exitCode(), 1);
    QVERIFY2(err.contains(QStringLiteral("刚刚被另行更改了")), qPrintable(err));
    QVERIFY2(!err.contains(QStringLiteral("请关闭正在使用该文件的程序")), qPrintable(err));
    QCOMPARE(DecodedPassword(path), QStringLiteral("theirs"));
}

// A network share that cannot lock files (ENOLCK, made here with strace): said in Chinese, like
// the other causes, and nothing is changed.
void TestSettingsToolPosix::storageWithoutLocks() {
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
        QSKIP("strace is missing (Debian package strace)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("vorn09"));
    const QByteArray bytes = NoisySettings(SettingsRecord::Size);
    WriteFile(path, bytes);

    QProcess traced;
    // strace -f follows the tool's children too, sends its own trace to /dev/null, traces only
    // fcntl and makes every fcntl call fail with ENOLCK.
    traced.start(QStringLiteral("strace"),
                 {QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                  QStringLiteral("-e"), QStringLiteral("trace=fcntl"), QStringLiteral("-e"),
                  QStringLiteral("inject=fcntl:error=ENOLCK"),
                  QStringLiteral(CHENGLING_SETTINGS_TOOL), QStringLiteral("set-password"), path});
    QVERIFY(traced.waitForStarted());
    traced.write("abc123\n");
    traced.closeWriteChannel();
    QVERIFY(traced.waitForFinished(30000));
    const QString err = QString::fromUtf8(traced.readAllStandardError());
    // Expected: exit 1 with 不支持给文件加锁 (does not support file locking) and 未做任何更改 (no changes were
    // made), and the bytes as they were.
    QCOMPARE(traced.exitCode(), 1);
    QVERIFY2(err.contains(QStringLiteral("不支持给文件加锁")) &&
                 err.contains(QStringLiteral("未做任何更改")),
             qPrintable(err));
    QCOMPARE(Contents(path), bytes);
}

void TestSettingsToolPosix::rewriteKeepsOwnerGroupAndMode_data() {
    QTest::addColumn<uint>("owner");
    QTest::addColumn<uint>("group");
    QTest::addColumn<uint>("mode");

    // The teacher sets the password of their own file; root of root's.
    QTest::newRow("teacher's file 0640, by the teacher") << kTeacher << kTeacher << 0640u;
    // 02660 carries the setgid bit, so the rows check all twelve mode bits, not only the
    // permissions.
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
    // The folder is made 0701: others may pass through but not list it, which lets the teacher
    // reach vorn09 by name and lets RunAsTeacher's walk accept it.
    QVERIFY(QFile::setPermissions(
        dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther));
    const QString path = dir.filePath(QStringLiteral("vorn09"));
    WriteFile(path, NoisySettings(SettingsRecord::Size));
    const QByteArray name = QFile::encodeName(path);
    QCOMPARE(::chown(name.constData(), owner, group), 0);
    QCOMPARE(::chmod(name.constData(), mode), 0);

    const QStringList command{QStringLiteral("set-password"), path};
    // The teacher's file is set by the teacher through setpriv; root's files by this process as
    // root.
    const Run run = owner == 0
                        ? RunTool(command, "abc123\n")
                        : RunAsTeacher(dir.path(), QStringList{"tool"} + command, "abc123\n");
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(DecodedPassword(path), QStringLiteral("abc123"));
    const FileState after = StateOf(path);
    QCOMPARE(uint(after.info.st_uid), owner);
    QCOMPARE(uint(after.info.st_gid), group);
    // st_mode & 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
    // type.
    QCOMPARE(uint(after.info.st_mode & 07777), mode);
}
void TestSettingsToolPosix::refusedWithoutAsking_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    // The messages: 只读 read-only; 文件所在的文件系统是只读的 the file system holding the file is read-only;
    // 不是普通文件 not a regular file; 是一个链接 is a link; 不是设置文件 not a settings file; 请稍后再试一次 please try
    // again later.
    QTest::newRow("read-only file") << "read-only" << QStringLiteral("只读");
    QTest::newRow("read-only file system")
        << "read-only mount" << QStringLiteral("文件所在的文件系统是只读的");
    QTest::newRow("named pipe") << "pipe" << QStringLiteral("不是普通文件");
    QTest::newRow("device") << "device" << QStringLiteral("不是普通文件");
    QTest::newRow("link to a settings file") << "link" << QStringLiteral("是一个链接");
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
    const QString other = dir.filePath(QStringLiteral("other"));
    // The guard unmounts the read-only tmpfs however the slot ends; made after dir, it runs before
    // dir's destructor, so the folder is unmounted before QTemporaryDir removes it.
    const auto unmountDisk = qScopeGuard([&] {
        if (kind == u"read-only mount")
            ::umount(QFile::encodeName(dir.path()).constData());
    });
    if (kind == u"pipe") {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (kind == u"device" || kind == u"io error") {
        // Bound over the name, these are not links: what is opened is the device or the memory.
        if (!IsRoot())
            QSKIP("binding a device or a process's memory over a file needs root");
        // An empty regular file is the mount point that the device or the process memory is bound
        // over below.
        WriteFile(path, {});
    } else if (kind == u"read-only mount") {
        if (!IsRoot())
            QSKIP("mounting a file system needs root");
        QCOMPARE(
            QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=64k"), QStringLiteral("tmpfs"), dir.path()}),
            0);
        // The settings file is written while the tmpfs is still writable; only then is the mount
        // made read-only.
        WriteFile(path, NoisySettings(SettingsRecord::Size));
        QCOMPARE(
            QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-o"), QStringLiteral("remount,ro"), dir.path()}),
            0);
    } else if (kind == u"link") {
        WriteFile(other, NoisySettings(SettingsRecord::Size));
        // vorn09 becomes a symbolic link to other, a noisy settings file; other is compared
        // afterwards too, so a write through the link would be caught.
        QCOMPARE(::symlink(QFile::encodeName(other).constData(), name.constData()), 0);
    } else if (kind == u"folder") {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("vorn09")));
    } else {
        WriteFile(path, NoisySettings(SettingsRecord::Size));
    }
    if (kind == u"read-only")
        QCOMPARE(::chmod(name.constData(), 0444), 0);
    // truncate gives the file an apparent size of 64 << 30 = 68,719,476,736 bytes without
    // allocating blocks; st_blocks compared below shows the tool filled none in.
    if (kind == u"sparse")
        QCOMPARE(::truncate(name.constData(), 64LL << 30), 0);
    // The state is recorded before the bind mount, while vorn09 is still the plain file, and
    // compared after unmounting.
    const QStringList entries = Entries(dir.path());
    const FileState before = StateOf(path);
    const QByteArray otherBefore = Contents(other);
    const bool bound = kind == u"device" || kind == u"io error";
    if (bound) {
        // /dev/zero for the device row; for the I/O error, this process's own /proc/<pid>/mem.
        const QByteArray source = kind == u"device"
                                      ? QByteArray("/dev/zero")
                                      : "/proc/" + QByteArray::number(::getpid()) + "/mem";
        QCOMPARE(::mount(source.constData(), name.constData(), nullptr, MS_BIND, nullptr), 0);
    }

    // No input is given, so a tool that asked for a password would find none and give another
    // message than the one expected.
    const Run run = RunTool({QStringLiteral("set-password"), path}, {});
    // Unmounted at once, before any check that could return early and leave the bind in place.
    if (bound)
        QCOMPARE(::umount(name.constData()), 0);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY2(!run.err.contains(QStringLiteral("删除")), qPrintable(run.err));
    const FileState after = StateOf(path);
    QCOMPARE(after.contents, before.contents);
    QCOMPARE(after.info.st_ino, before.info.st_ino);
    QCOMPARE(after.info.st_mode, before.info.st_mode);
    QCOMPARE(after.info.st_blocks, before.info.st_blocks);
    QCOMPARE(Entries(dir.path()), entries);
    QCOMPARE(Contents(other), otherBefore);
}
void TestSettingsToolPosix::localeEncoding_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("password");

    // Both passwords hold Chinese characters, whose GB18030 bytes differ from their UTF-8 bytes.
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
        // localedef builds zh_CN with the GB18030 character map into the temporary folder; LOCPATH
        // below makes the C library look for locales there and LC_ALL selects this one for the
        // tool.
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
    // Fails where Qt has no GB18030 encoder.
    QVERIFY(gb18030.isValid());

    const QString path = dir.filePath(QStringLiteral("vorn09"));
    QStringList arguments{command};
    if (command == u"create")
        arguments << path;
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(CHENGLING_SETTINGS_TOOL), arguments);
    QVERIFY(tool.waitForStarted());
    // The password line goes in as GB18030 bytes, as a GB18030 terminal would send it.
    tool.write(gb18030(password + u'\n'));
    tool.closeWriteChannel();
    QVERIFY(tool.waitForFinished(30000));
    const QByteArray out = tool.readAllStandardOutput();
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
    if (command == u"create") {
        QCOMPARE(DecodedPassword(path), password);
        // create's confirmation, 已创建设置文件 followed by the path (settings file created), must come
        // out as GB18030 bytes, the path included.
        QCOMPARE(out, QByteArray(gb18030(QStringLiteral("已创建设置文件 %1。\n").arg(path))));
    } else {
        // The digest is read as Latin-1, one character per byte, and must match the password as Qt
        // holds it.
        QVERIFY(MasterDigestMatches(QString::fromLatin1(out.trimmed()), password));
    }
}
void TestSettingsToolPosix::rootRefusesWhatATeacherPlanted_data() {
    QTest::addColumn<QString>("planted");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("message");

    QTest::newRow("vorn09 a link to a root-owned file, set-password")
        << "link"
        << "set-password" << QStringLiteral("是一个链接");
    QTest::newRow("vorn09 a link to a root-owned file, check")
        << "link"
        << "check" << QStringLiteral("是一个链接");
    // Named by the path it is installed at: the package puts it on no PATH.
    QTest::newRow("vorn09 the teacher's own file, set-password")
        << "own file"
        << "set-password"
        << QStringLiteral("sudo -u nobody %1 set-password ").arg(CHENGLING_SETTINGS_TOOL);
    // A second name the teacher gave a root-owned file (fs.protected_hardlinks=0 lets them).
    QTest::newRow("vorn09 a hard link to a root-owned file, set-password")
        << "hard link"
        << "set-password" << QStringLiteral("硬链接");
    // 的路径经过链接 says the path passes through a link; 硬链接 in the row above is a hard link.
    QTest::newRow("a folder on the way a link to a root-only folder, set-password")
        << "folder link"
        << "set-password" << QStringLiteral("的路径经过链接");
    QTest::newRow("a folder on the way a link to a root-only folder, check")
        << "folder link"
        << "check" << QStringLiteral("的路径经过链接");
}

// A school gives the teacher the program's sys/ folder, so that the teaching system can save
// there. The teacher puts a link to a root-owned file (one that looks like a settings file) in
// place of vorn09, or keeps their own vorn09, and asks the administrator to set the password: root
// changes neither, and nothing the link leads to.
void TestSettingsToolPosix::rootRefusesWhatATeacherPlanted() {
    QFETCH(QString, planted);
    QFETCH(QString, command);
    QFETCH(QString, message);
    if (!IsRoot())
        QSKIP("the administrator is root here, and the teacher's files are made by root");

    QTemporaryDir school;
    QVERIFY(school.isValid());
    // The school folder is made 0705, so the teacher can enter and list it.
    QVERIFY(QFile::setPermissions(school.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ExeOwner | QFile::ReadOther |
                                                     QFile::ExeOther));
    // sys is the teacher's folder, where they can make or replace names; root-only/vorn09 is
    // root's 0600 file of three noisy records, which a planted name may lead to.
    const QString sys = school.filePath(QStringLiteral("sys"));
    QVERIFY(QDir(school.path()).mkdir(QStringLiteral("sys")));
    QCOMPARE(::chown(QFile::encodeName(sys).constData(), kTeacher, kTeacher), 0);
    QString vorn09 = sys + QStringLiteral("/vorn09");
    QVERIFY(QDir(school.path()).mkdir(QStringLiteral("root-only")));
    const QString rootFile = school.filePath(QStringLiteral("root-only/vorn09"));
    const QByteArray rootBytes = NoisySettings(3 * SettingsRecord::Size);
    QVERIFY(MakeFileAs(rootFile, rootBytes, 0, 0600));
    if (planted == u"link" || planted == u"folder link") {
        const bool folder = planted == u"folder link";
        const QString linked = folder ? QFileInfo(rootFile).path() : rootFile;
        const QString name = folder ? sys + QStringLiteral("/classroom") : vorn09;
        // The link is made by the teacher through RunAsTeacher, so it is the teacher's own, as a
        // planted one would be.
        const Run link = RunAsTeacher(
            school.path(), {QStringLiteral("ln"), QStringLiteral("-s"), linked, name}, {});
        QVERIFY2(link.exitCode == 0, qPrintable(link.err));
        // For a folder link the path becomes sys/classroom/vorn09, which reaches the root file
        // through the link.
        if (folder)
            vorn09 = name + QStringLiteral("/vorn09");
    } else if (planted == u"hard link") {
        QCOMPARE(
            ::link(QFile::encodeName(rootFile).constData(), QFile::encodeName(vorn09).constData()),
            0);
    } else {
        // The teacher's own file, 0644; as root the tool must refuse it and name the command that
        // runs it as that file's owner.
        QVERIFY(MakeFileAs(vorn09, NoisySettings(SettingsRecord::Size), kTeacher, 0644));
    }
    const FileState before = StateOf(vorn09);
    const QStringList entries = Entries(sys);

    // Run as root, as the administrator would run it.
    const Run run = RunTool({command, vorn09}, "abc123\n");
    QCOMPARE(run.exitCode, 1);
    // Expected: exit 1 with the row's message and 未做任何更改 (no changes were made), nothing on
    // standard output, the root file intact, the planted name's lstat state unchanged, and sys
    // holding the same names.
    QVERIFY2(run.err.contains(message) && run.err.contains(QStringLiteral("未做任何更改")),
             qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(Contents(rootFile), rootBytes);
    const FileState after = StateOf(vorn09);
    QCOMPARE(after.contents, before.contents);
    QCOMPARE(after.info.st_mode, before.info.st_mode);
    QCOMPARE(Entries(sys), entries);
}

void TestSettingsToolPosix::withoutPermissionsOrHardLinks_data() {
    QTest::addColumn<QString>("kind");

    QTest::newRow("FAT") << "FAT";
    QTest::newRow("exFAT") << "exFAT";
}

// Settings often travel on a USB stick. create, check and set-password all work on one, and what
// they write is on the stick when it is mounted again.
void TestSettingsToolPosix::withoutPermissionsOrHardLinks() {
    QFETCH(QString, kind);

    // FuseDisk gives a FAT or exFAT file system; a non-empty problem() says why it cannot, and the
    // row is skipped.
    FuseDisk disk(kind == u"FAT" ? FuseDisk::Kind::Fat : FuseDisk::Kind::Exfat);
    if (!disk.problem().isEmpty())
        QSKIP(qPrintable(disk.problem()));
    const QString path = disk.filePath(QStringLiteral("vorn09"));

    Run run = RunTool({QStringLiteral("create"), path}, "abc123\n");
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(QStringLiteral("已创建设置文件")), qPrintable(run.out));
    // Only vorn09 is left: nothing the tool used on the way to a whole file remains.
    QCOMPARE(Entries(disk.path()), QStringList{QStringLiteral("vorn09")});
    // Remounting shows the bytes reached the stick, not only what the mounted view held.
    QVERIFY(disk.Remount());
    QCOMPARE(Contents(path).size(), SettingsRecord::Size);
    QCOMPARE(DecodedPassword(path), QStringLiteral("abc123"));

    run = RunTool({QStringLiteral("check"), path}, {});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    run = RunTool({QStringLiteral("set-password"), path}, "new pass\n");
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(disk.Remount());
    QCOMPARE(DecodedPassword(path), QStringLiteral("new pass"));
    QCOMPARE(Entries(disk.path()), QStringList{QStringLiteral("vorn09")});

    // A second create over the file must refuse with 已经存在 (already exists) and keep the password
    // set above.
    run = RunTool({QStringLiteral("create"), path}, "abc123\n");
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("已经存在")), qPrintable(run.err));
    QCOMPARE(DecodedPassword(path), QStringLiteral("new pass"));
}

void TestSettingsToolPosix::fullStickKeepsNothing_data() {
    // The same FAT and exFAT rows.
    withoutPermissionsOrHardLinks_data();
}

// On a full stick the file made under its own name is removed again, and the tool says that the
// disk is full (fusefat calls it "not permitted").
void TestSettingsToolPosix::fullStickKeepsNothing() {
    QFETCH(QString, kind);

    FuseDisk disk(kind == u"FAT" ? FuseDisk::Kind::Fat : FuseDisk::Kind::Exfat);
    if (!disk.problem().isEmpty())
        QSKIP(qPrintable(disk.problem()));
    {
        QFile filler(disk.filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        // Unbuffered writes of 64 KiB, then 512-byte, then 1-byte blocks, each size until a write
        // falls short, fill the stick to its last byte.
        for (const qsizetype size : {1 << 16, 1 << 9, 1}) {
            const QByteArray block(size, 'f');
            while (filler.write(block) == block.size()) {
            }
        }
    }
    const QString path = disk.filePath(QStringLiteral("vorn09"));

    const Run run = RunTool({QStringLiteral("create"), path}, "abc123\n");
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("磁盘空间不足")) &&
                 run.err.contains(QStringLiteral("没有创建任何文件")),
             qPrintable(run.err));
    // fusefat's "not permitted" must come out as the full disk, not as 没有权限 (no permission).
    QVERIFY2(!run.err.contains(QStringLiteral("没有权限")), qPrintable(run.err));
    QCOMPARE(Entries(disk.path()), QStringList{QStringLiteral("filler")});
}

void TestSettingsToolPosix::stalledStorage_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<FuseDisk::Stall>("stall");
    QTest::addColumn<bool>("interrupt");

    QTest::newRow("set-password, no answer: the tool gives up")
        << "set-password" << FuseDisk::Stall::Stopped << false;
    QTest::newRow("create, Ctrl+C ends the wait") << "create" << FuseDisk::Stall::Stopped << true;
    // The read waits in the system then, where no signal reaches it.
    QTest::newRow("check, the storage took the read and holds it: Ctrl+C ends the tool")
        << "check" << FuseDisk::Stall::Holding << true;
    QTest::newRow("set-password, the storage holds the read: the tool gives up")
        << "set-password" << FuseDisk::Stall::Holding << false;
}

// A network share or a stick that stops answering, before or after it took the tool's request:
// the tool says so after its deadline and ends, and SIGINT (Ctrl+C) ends it at once, before the
// storage answers. Nothing is changed.
void TestSettingsToolPosix::stalledStorage() {
    QFETCH(QString, command);
    QFETCH(FuseDisk::Stall, stall);
    QFETCH(bool, interrupt);

    FuseDisk disk(FuseDisk::Kind::Fat);
    if (!disk.problem().isEmpty())
        QSKIP(qPrintable(disk.problem()));
    const QString path = disk.filePath(QStringLiteral("vorn09"));
    const QByteArray bytes = NoisySettings(SettingsRecord::Size);
    // create starts from no file; the other commands need a noisy record, written before the
    // storage stops answering.
    if (command != u"create")
        WriteFile(path, bytes);
    if (!disk.StopAnswering(stall))
        QSKIP(qPrintable(disk.problem()));

    // Started directly rather than through RunTool, so it can be signalled while it waits.
    QProcess tool;
    tool.start(QStringLiteral(CHENGLING_SETTINGS_TOOL), {command, path});
    QVERIFY(tool.waitForStarted());
    tool.write("abc123\n");
    tool.closeWriteChannel();
    if (interrupt) {
        // Still running 2 s in shows it is waiting on the storage; SIGINT then goes to the tool
        // itself, which must end within 10 s killed by the signal, reported by QProcess as
        // CrashExit.
        QVERIFY(!tool.waitForFinished(2000));
        ::kill(pid_t(tool.processId()), SIGINT);
        QVERIFY2(tool.waitForFinished(10000), "Ctrl+C did not end the tool");
        QCOMPARE(tool.exitStatus(), QProcess::CrashExit);
    } else {
        // Without a signal the tool must give up on its own within 60 s, with exit 1, 没有响应 (not
        // responding) and 未做任何更改 (no changes were made).
        QVERIFY2(tool.waitForFinished(60000), "the tool waited on past its deadline");
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(tool.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("没有响应")) &&
                     err.contains(QStringLiteral("未做任何更改")),
                 qPrintable(err));
    }
    // The storage answers again before the remount; then nothing may have changed: no file after
    // create, the same bytes otherwise.
    disk.Answer();
    QVERIFY(disk.Remount());
    if (command == u"create")
        QCOMPARE(Entries(disk.path()), QStringList());
    else
        QCOMPARE(Contents(path), bytes);
}

// Killed while the new file reaches the disk, create leaves nothing: the file has no name until
// it is whole. The tool's system calls are slowed down with strace to kill it at that moment.
void TestSettingsToolPosix::nothingLeftWhenKilledWhileWriting() {
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
        QSKIP("strace is missing (Debian package strace)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("vorn09"));

    QProcess traced;
    // strace -f traces the tool's children too, traces only fsync and delays entry into each fsync
    // by 20,000,000 in its default unit of microseconds, 20 s, so the tool can be caught in the
    // middle of it.
    traced.start(QStringLiteral("strace"),
                 {QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                  QStringLiteral("-e"), QStringLiteral("trace=fsync"), QStringLiteral("-e"),
                  QStringLiteral("inject=fsync:delay_enter=20000000"),
                  QStringLiteral(CHENGLING_SETTINGS_TOOL), QStringLiteral("create"), path});
    QVERIFY(traced.waitForStarted());
    traced.write("abc123\n");
    traced.closeWriteChannel();
    QList<pid_t> tool;
    QElapsedTimer waited;
    waited.start();
    // Captures tool by reference, so each call sees the list refreshed in the loop below.
    const auto syncing = [&tool] {
        return std::any_of(tool.begin(), tool.end(),
                           [](pid_t pid) { return InSystemCall(pid, SYS_fsync); });
    };
    // Polls every 20 ms for up to 15 s, refreshing strace's descendants (the tool and its
    // children), until one sits in fsync; 15 s is below the 20 s delay, so one found there is
    // still held.
    while (!syncing() && traced.state() == QProcess::Running && waited.elapsed() < 15000) {
        QTest::qWait(20);
        tool = Descendants(pid_t(traced.processId()));
    }
    // Where strace cannot hold the tool, the test is skipped with strace's own error output.
    if (!syncing()) {
        traced.waitForFinished(30000);
        QSKIP(qPrintable(QStringLiteral("strace cannot hold the tool here: %1")
                             .arg(QString::fromLocal8Bit(traced.readAllStandardError()))));
    }
    QCOMPARE(Entries(dir.path()), QStringList());
    // SIGKILL cannot be caught, so the tool gets no chance to tidy up; the folder must still be
    // empty once strace ends.
    for (const pid_t pid : tool)
        ::kill(pid, SIGKILL);
    QVERIFY(traced.waitForFinished(30000));
    QCOMPARE(Entries(dir.path()), QStringList());
}

void TestSettingsToolPosix::createNotesAFolderOpenToAll_data() {
    QTest::addColumn<uint>("mode");
    QTest::addColumn<bool>("noted");

    // In a sticky folder only a file's owner (or root) may remove or rename it, so only the row
    // writable by all without the sticky bit is noted.
    QTest::newRow("writable by all, no sticky bit") << 0777u << true;
    QTest::newRow("writable by all, sticky bit (as /tmp)") << 01777u << false;
    QTest::newRow("the owner's") << 0755u << false;
}

// Where anyone may replace the new file, the administrator is told so.
void TestSettingsToolPosix::createNotesAFolderOpenToAll() {
    QFETCH(uint, mode);
    QFETCH(bool, noted);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), mode), 0);
    const Run run =
        RunTool({QStringLiteral("create"), dir.filePath(QStringLiteral("vorn09"))}, "abc123\n");
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // 任何用户都能替换设置文件 (any user can replace the settings file) appears on standard output exactly
    // when the row says so, and create succeeds either way.
    QCOMPARE(run.out.contains(QStringLiteral("任何用户都能替换设置文件")), noted);
}

void TestSettingsToolPosix::namesThatAreNotUtf8_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("exists");

    QTest::newRow("create") << "create" << false;
    QTest::newRow("check of a file that is there") << "check" << true;
    QTest::newRow("set-password of a file that is there") << "set-password" << true;
}

// A name in GB18030 ("中" as the bytes D6 D0) is not Qt's UTF-8: the tool says so, and reads and
// writes nothing under another name (one with U+FFFD in place of what it cannot decode).
void TestSettingsToolPosix::namesThatAreNotUtf8() {
    QFETCH(QString, command);
    QFETCH(bool, exists);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The two bytes are appended raw, outside QFile::encodeName, so no conversion touches them.
    const QByteArray name = QFile::encodeName(dir.path()) + "/\xD6\xD0";
    const QByteArray bytes = NoisySettings(SettingsRecord::Size);
    if (exists) {
        // The file is made through open(2) on the raw bytes; O_EXCL makes it fail if the name
        // already exists.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
    }
    const QStringList before = Entries(dir.path());

    // The shell makes the bytes: a QProcess argument is UTF-8.
    QProcess tool;
    // printf turns the octal escapes \326 and \320 into the bytes 0xD6 and 0xD0 (214 and 208); $0,
    // $1 and $2 are the tool, the command and the folder, passed after the script.
    tool.start(QStringLiteral("sh"),
               {QStringLiteral("-c"),
                QStringLiteral("exec \"$0\" \"$1\" \"$(printf '%s/\\326\\320' \"$2\")\""),
                QStringLiteral(CHENGLING_SETTINGS_TOOL), command, dir.path()});
    QVERIFY(tool.waitForStarted());
    tool.write("abc123\n");
    tool.closeWriteChannel();
    QVERIFY(tool.waitForFinished(30000));
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    QCOMPARE(tool.exitCode(), 1);
    QVERIFY2(err.contains(QStringLiteral("不是有效的 UTF-8")) &&
                 err.contains(QStringLiteral("未做任何更改")),
             qPrintable(err));
    // A file made under a name with U+FFFD would show here as a new entry.
    QCOMPARE(Entries(dir.path()), before);
    if (exists) {
        // One byte more than expected is asked for, so a file that grew would fail the comparison.
        QByteArray after(bytes.size() + 1, '\0');
        const int fd = ::open(name.constData(), O_RDONLY);
        QVERIFY(fd >= 0);
        after.truncate(::read(fd, after.data(), size_t(after.size())));
        ::close(fd);
        QCOMPARE(after, bytes);
        QCOMPARE(::unlink(name.constData()), 0);  // QTemporaryDir cannot name it
    }
}

void TestSettingsToolPosix::createNotes_data() {
    QTest::addColumn<QString>("umask");
    QTest::addColumn<bool>("readOnlyDisk");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("notSaid");

    // Messages: 请运行：chmod a+r means "please run: chmod a+r"; 只读 is read-only; 没有权限 is no
    // permission. An empty said or notSaid skips that check.
    QTest::newRow("umask 022: the teachers can read it")
        << "022" << false << 0 << QString() << QStringLiteral("chmod");
    QTest::newRow("umask 077: said, with the command that opens it")
        << "077" << false << 0 << QStringLiteral("请运行：chmod a+r ") << QString();
    QTest::newRow("a read-only file system, not a missing permission")
        << "022" << true << 1 << QStringLiteral("只读") << QStringLiteral("没有权限");
}

// What create says after a file was made that the teachers cannot read (root's umask 077), and
// when it could not make one on a file system mounted read-only.
void TestSettingsToolPosix::createNotes() {
    QFETCH(QString, umask);
    QFETCH(bool, readOnlyDisk);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(QString, notSaid);
    if (readOnlyDisk && !IsRoot())
        QSKIP("mounting a read-only file system needs root");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (readOnlyDisk) {
        QCOMPARE(
            QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("ro,size=64k"), QStringLiteral("tmpfs"), dir.path()}),
            0);
    }
    const QString path = dir.filePath(QStringLiteral("vorn09"));
    QProcess tool;
    // The shell sets the umask and then execs the tool, so the tool inherits it; umask 077 clears
    // every group and other bit of the new file.
    tool.start(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("umask %1 && exec \"$0\" create \"$1\"").arg(umask),
         QStringLiteral(CHENGLING_SETTINGS_TOOL), path});
    QVERIFY(tool.waitForStarted());
    tool.write("abc123\n");
    tool.closeWriteChannel();
    QVERIFY(tool.waitForFinished(30000));
    // Both streams are joined, so a note may appear on either.
    const QString shown =
        QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
    // Unmounted before the checks, which could return early and leave the mount in place.
    if (readOnlyDisk)
        QProcess::execute(QStringLiteral("umount"), {dir.path()});
    QCOMPARE(tool.exitCode(), exitCode);
    QVERIFY2(said.isEmpty() || shown.contains(said), qPrintable(shown));
    QVERIFY2(notSaid.isEmpty() || !shown.contains(notSaid), qPrintable(shown));
    if (exitCode == 0)
        QCOMPARE(DecodedPassword(path), QStringLiteral("abc123"));
}

void TestSettingsToolPosix::createAfterAnInterruptedCreate_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("teachers");
    QTest::addColumn<bool>("made");

    QTest::newRow("an empty file of one's own: removed, made anew")
        << QByteArray() << false << true;
    QTest::newRow("an empty file of another account's: left") << QByteArray() << true << false;
    QTest::newRow("one byte: left") << QByteArray("x") << false << false;
}

// Where files cannot be made without a name (FAT, exFAT), a create killed on its way leaves an
// empty file under the name: the next create takes its place, and nothing else.
void TestSettingsToolPosix::createAfterAnInterruptedCreate() {
    QFETCH(QByteArray, contents);
    QFETCH(bool, teachers);
    QFETCH(bool, made);
    if (teachers && !IsRoot())
        QSKIP("giving a file to another user needs root");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("vorn09"));
    // The file belongs to the teacher or to this process's own user, mode 0644.
    QVERIFY(MakeFileAs(path, contents, teachers ? kTeacher : ::geteuid(), 0644));

    const Run run = RunTool({QStringLiteral("create"), path}, "abc123\n");
    if (made) {
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // 空文件 (empty file): create mentions the empty file it took the place of.
        QVERIFY2(run.out.contains(QStringLiteral("空文件")), qPrintable(run.out));
        QCOMPARE(DecodedPassword(path), QStringLiteral("abc123"));
    } else {
        QCOMPARE(run.exitCode, 1);
        // Otherwise create refuses with 已经存在 (already exists) and leaves the bytes as they were.
        QVERIFY2(run.err.contains(QStringLiteral("已经存在")), qPrintable(run.err));
        QCOMPARE(Contents(path), contents);
    }
    // Either way exactly one name remains.
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("vorn09")});
}

// Runs the slots under a QCoreApplication; no GUI is needed.
QTEST_GUILESS_MAIN(TestSettingsToolPosix)
#include "test_settings_tool_posix.moc"
