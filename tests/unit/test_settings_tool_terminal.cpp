// The settings-file tool at a real terminal (a pseudo-terminal): echo is off while a password is
// typed and on again however the tool ends.

#include "settings_tool_run.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The teacher's account in these tests: nobody, who owns nothing else.
constexpr uint kTeacher = 65534;

// Runs a shell command as the teacher.
bool AsTeacher(const QString& command) {
    return QProcess::execute(
               QStringLiteral("setpriv"),
               {QStringLiteral("--reuid=%1").arg(kTeacher),
                QStringLiteral("--regid=%1").arg(kTeacher), QStringLiteral("--clear-groups"),
                QStringLiteral("sh"), QStringLiteral("-c"), command}) == 0;
}

bool Own(const QString& path, uint owner) {
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), owner, owner) == 0;
}

// The tool on its own terminal, started the way a shell with job control starts it: in a process
// group of its own in the foreground, with a parent in the terminal's session (the "shell"), so
// that Ctrl+Z stops it. The test holds the terminal's other end.
class ToolAtTerminal {
  public:
    explicit ToolAtTerminal(const QStringList& arguments) {
        QList<QByteArray> words{QByteArrayLiteral(CHENGLING_SETTINGS_TOOL)};
        for (const QString& argument : arguments)
            words << argument.toLocal8Bit();
        shell_ = forkpty(&terminal_, nullptr, nullptr, nullptr);
        if (shell_ == 0)
            RunShell(words);
        if (shell_ > 0 && WaitFor(QByteArrayLiteral("]"))) {
            const qsizetype open = shown_.indexOf('[');
            tool_ = pid_t(shown_.mid(open + 1, shown_.indexOf(']') - open - 1).toInt());
        }
    }
    ~ToolAtTerminal() {
        if (shell_ > 0 && !ended_) {
            if (tool_ > 0)
                kill(tool_, SIGKILL);
            kill(shell_, SIGKILL);
            waitpid(shell_, nullptr, 0);
        }
        if (terminal_ >= 0)
            close(terminal_);
    }

    bool started() const { return tool_ > 0; }
    const QByteArray& shown() const { return shown_; }

    // Reads what the tool shows until `text` appears or a few seconds pass.
    bool WaitFor(const QByteArray& text) {
        QElapsedTimer timer;
        timer.start();
        while (!shown_.contains(text) && timer.elapsed() < 10000) {
            pollfd ready{terminal_, POLLIN, 0};
            if (poll(&ready, 1, 100) > 0) {
                char buffer[512];
                const ssize_t got = read(terminal_, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                shown_.append(buffer, got);
            }
        }
        return shown_.contains(text);
    }

    bool Echoing() const {
        termios mode{};
        return tcgetattr(terminal_, &mode) == 0 && (mode.c_lflag & ECHO) != 0;
    }
    // What a shell does with the terminal while the tool is stopped.
    void TurnEchoOn() {
        termios mode{};
        QCOMPARE(tcgetattr(terminal_, &mode), 0);
        mode.c_lflag |= ECHO;
        QCOMPARE(tcsetattr(terminal_, TCSANOW, &mode), 0);
    }

    bool Stopped() const {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(tool_));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const qsizetype state = line.lastIndexOf(')') + 2;
        return state < line.size() && line[state] == 'T';
    }

    void Type(const QByteArray& keys) {
        if (!keys.isEmpty())
            QCOMPARE(write(terminal_, keys.data(), size_t(keys.size())), ssize_t(keys.size()));
    }
    void Signal(int number) { kill(tool_, number); }

    // The tool's end: its exit code, or minus the signal that ended it.
    int Wait() {
        int status = 0;
        for (int i = 0; i < 100; ++i) {
            if (waitpid(shell_, &status, WNOHANG) == shell_) {
                ended_ = true;
                const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 1000;
                return code > 128 ? 128 - code : code;
            }
            QTest::qWait(50);
        }
        return 1000;
    }

  private:
    // The shell: starts the tool as a foreground job, names it ("[pid]"), and ends as it ends,
    // 128 plus the signal's number when a signal ended it.
    [[noreturn]] static void RunShell(QList<QByteArray>& words) {
        const rlimit noCore{0, 0};  // Ctrl+\ would leave a core file
        setrlimit(RLIMIT_CORE, &noCore);
        signal(SIGTTOU, SIG_IGN);  // handing the terminal over from the background
        const pid_t tool = fork();
        if (tool == 0) {
            setpgid(0, 0);
            tcsetpgrp(STDIN_FILENO, getpid());
            signal(SIGTTOU, SIG_DFL);
            std::vector<char*> argv;
            for (QByteArray& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        setpgid(tool, tool);
        tcsetpgrp(STDIN_FILENO, tool);
        dprintf(STDOUT_FILENO, "[%d]\n", int(tool));
        int status = 0;
        while (waitpid(tool, &status, 0) < 0) {
            if (errno != EINTR)
                _exit(126);
        }
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }

    int terminal_ = -1;
    pid_t shell_ = -1;
    pid_t tool_ = -1;
    bool ended_ = false;
    QByteArray shown_;
};

}  // namespace

class TestSettingsToolTerminal : public QObject {
    Q_OBJECT

  private slots:
    void echoComesBack_data();
    void echoComesBack();
    void echoOffAgainWhenContinued_data();
    void echoOffAgainWhenContinued();
    void createLeavesWhatAppearedMeanwhile_data();
    void createLeavesWhatAppearedMeanwhile();
    void changesMadeWhileTypingAreKept();
    void replacedWhileTypingIsNotWritten_data();
    void replacedWhileTypingIsNotWritten();
    void folderSwappedWhileRootTypes_data();
    void folderSwappedWhileRootTypes();
};

void TestSettingsToolTerminal::echoComesBack_data() {
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("end");

    QTest::newRow("Ctrl+C") << QByteArray("\x03") << 0 << -SIGINT;
    QTest::newRow("Ctrl+\\") << QByteArray("\x1c") << 0 << -SIGQUIT;
    QTest::newRow("Ctrl+D, no password") << QByteArray("\x04") << 0 << 1;
    QTest::newRow("kill") << QByteArray() << int(SIGTERM) << -SIGTERM;
    QTest::newRow("terminal closed") << QByteArray() << int(SIGHUP) << -SIGHUP;
    QTest::newRow("typed twice, differently") << QByteArray("abc\rabd\r") << 0 << 1;
    QTest::newRow("Ctrl+C at the second prompt") << QByteArray("abc\r\x03") << 0 << -SIGINT;
    QTest::newRow("SIGUSR1") << QByteArray() << int(SIGUSR1) << -SIGUSR1;
    QTest::newRow("SIGALRM") << QByteArray() << int(SIGALRM) << -SIGALRM;
    QTest::newRow("SIGXCPU, CPU time used up") << QByteArray() << int(SIGXCPU) << -SIGXCPU;
    QTest::newRow("SIGRTMIN") << QByteArray() << int(SIGRTMIN) << -SIGRTMIN;
}

void TestSettingsToolTerminal::echoComesBack() {
    QFETCH(QByteArray, keys);
    QFETCH(int, signal);
    QFETCH(int, end);

    ToolAtTerminal tool({QStringLiteral("master-digest")});
    QVERIFY(tool.started());
    QVERIFY(tool.WaitFor(QByteArrayLiteral("：")));
    QVERIFY2(!tool.Echoing(), "the password would be shown");
    // Each line is typed at its own prompt: a prompt drops what was typed ahead of it.
    const QList<QByteArray> lines = keys.split('\r');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QVERIFY(tool.WaitFor(QByteArrayLiteral("请再输入一次")));
        tool.Type(i + 1 < lines.size() ? lines[i] + '\r' : lines[i]);
    }
    if (signal != 0)
        tool.Signal(signal);
    QCOMPARE(tool.Wait(), end);
    QVERIFY2(tool.Echoing(), "the terminal was left without echo");
}

void TestSettingsToolTerminal::echoOffAgainWhenContinued_data() {
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("echoWhileStopped");

    QTest::newRow("Ctrl+Z") << QByteArray("\x1a") << 0 << true;
    QTest::newRow("SIGTSTP") << QByteArray() << int(SIGTSTP) << true;
    // SIGSTOP cannot be caught: the echo stays off while stopped, as the shell finds it.
    QTest::newRow("SIGSTOP") << QByteArray() << int(SIGSTOP) << false;
}

// Stopped at the prompt, the tool gives the shell its echo back; continued, it takes the echo
// away again before the password is typed, whatever the shell did with the terminal meanwhile.
void TestSettingsToolTerminal::echoOffAgainWhenContinued() {
    QFETCH(QByteArray, keys);
    QFETCH(int, signal);
    QFETCH(bool, echoWhileStopped);

    ToolAtTerminal tool({QStringLiteral("master-digest")});
    QVERIFY(tool.started());
    QVERIFY(tool.WaitFor(QByteArrayLiteral("：")));
    QVERIFY(!tool.Echoing());
    tool.Type(keys);
    if (signal != 0)
        tool.Signal(signal);
    QTRY_VERIFY(tool.Stopped());
    QCOMPARE(tool.Echoing(), echoWhileStopped);
    tool.TurnEchoOn();
    tool.Signal(SIGCONT);
    QTRY_VERIFY2(!tool.Echoing(), "the password would be shown after the continue");
    tool.Type("abc\r");
    QVERIFY(tool.WaitFor(QByteArrayLiteral("请再输入一次")));
    QVERIFY(!tool.Echoing());
    tool.Type("abc\r");
    QCOMPARE(tool.Wait(), 0);
    QVERIFY(tool.Echoing());
    QVERIFY2(!tool.shown().contains("abc"), tool.shown().constData());
}

void TestSettingsToolTerminal::createLeavesWhatAppearedMeanwhile_data() {
    QTest::addColumn<QString>("planted");

    QTest::newRow("link to another file") << "link";
    QTest::newRow("link to nothing yet") << "dangling link";
    QTest::newRow("a file another program made") << "file";
}

// While the password is typed, another user plants a link where the new file is to go (to a
// file the tool's user may write), or another program makes the file: create must leave it and
// what it leads to as they are.
void TestSettingsToolTerminal::createLeavesWhatAppearedMeanwhile() {
    QFETCH(QString, planted);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("new"));
    const QString target = dir.filePath(QStringLiteral("important"));
    const QByteArray important("keep me\n");
    const auto writeImportant = [&important](const QString& where) {
        QFile file(where);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(important), important.size());
    };
    if (planted == u"link")
        writeImportant(target);

    ToolAtTerminal tool({QStringLiteral("create"), path});
    QVERIFY(tool.started());
    QVERIFY(tool.WaitFor(QByteArrayLiteral("：")));
    if (planted == u"file")
        writeImportant(path);
    else
        QVERIFY(QFile::link(target, path));
    tool.Type("abc123\r");
    QVERIFY(tool.WaitFor(QByteArrayLiteral("请再输入一次")));
    tool.Type("abc123\r");
    QCOMPARE(tool.Wait(), 1);
    QVERIFY2(tool.WaitFor(QStringLiteral("没有创建设置文件").toUtf8()), tool.shown().constData());
    QVERIFY(!tool.shown().contains(QStringLiteral("已创建").toUtf8()));

    if (planted == u"file") {
        QVERIFY(!QFileInfo(path).isSymLink());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), important);
    } else {
        QCOMPARE(QFileInfo(path).symLinkTarget(), target);
        QFile file(target);
        if (planted == u"link") {
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), important);
        } else {
            QVERIFY(!file.exists());
        }
    }
    const QStringList expected =
        planted == u"link" ? QStringList{QStringLiteral("important"), QStringLiteral("new")}
                           : QStringList{QStringLiteral("new")};
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             expected);
}

// The teaching system saves its settings while the teacher types the new password. The prompt
// shows after the tool has first read the file, so the change is made between that read and the
// password: only the password's own bytes may differ from what was saved.
void TestSettingsToolTerminal::changesMadeWhileTypingAreKept() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("vorn09"));
    const QByteArray original = NoisySettings(SettingsRecord::Size);
    WriteFile(path, original);

    ToolAtTerminal tool({QStringLiteral("set-password"), path});
    QVERIFY(tool.started());
    QVERIFY(tool.WaitFor(QStringLiteral("新密码：").toUtf8()));
    QByteArray saved = original;
    saved[10] = char(~saved[10]);
    saved[SettingsRecord::TextGroup2Offset] = 'Z';
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(saved), saved.size());
    }
    tool.Type("abc123\r");
    QVERIFY(tool.WaitFor(QByteArrayLiteral("请再输入一次")));
    tool.Type("abc123\r");
    QCOMPARE(tool.Wait(), 0);

    const QByteArray after = Contents(path);
    QCOMPARE(after.first(SettingsRecord::PasswordCodes0Offset),
             saved.first(SettingsRecord::PasswordCodes0Offset));
    QCOMPARE(after.sliced(SettingsRecord::PasswordCodes1Offset),
             saved.sliced(SettingsRecord::PasswordCodes1Offset));
    QCOMPARE(DecodedPassword(path), QStringLiteral("abc123"));
}

void TestSettingsToolTerminal::replacedWhileTypingIsNotWritten_data() {
    QTest::addColumn<bool>("link");
    QTest::addColumn<QString>("message");

    QTest::newRow("by a link to another file") << true << QStringLiteral("是一个链接");
    QTest::newRow("by another file renamed over it")
        << false << QStringLiteral("被换成了另一个文件");
}

// While the password is typed, the settings file is moved away and replaced by a link to another
// file that looks like one, or by that file itself: set-password changes neither.
void TestSettingsToolTerminal::replacedWhileTypingIsNotWritten() {
    QFETCH(bool, link);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("vorn09"));
    const QString other = dir.filePath(QStringLiteral("other"));
    const QString moved = dir.filePath(QStringLiteral("vorn09.moved"));
    const QByteArray original = NoisySettings(SettingsRecord::Size);
    WriteFile(path, original);
    WriteFile(other, original);

    ToolAtTerminal tool({QStringLiteral("set-password"), path});
    QVERIFY(tool.started());
    QVERIFY(tool.WaitFor(QStringLiteral("新密码：").toUtf8()));
    QVERIFY(QFile::rename(path, moved));
    QVERIFY(link ? QFile::link(other, path) : QFile::rename(other, path));
    tool.Type("abc123\r");
    QVERIFY(tool.WaitFor(QByteArrayLiteral("请再输入一次")));
    tool.Type("abc123\r");
    QCOMPARE(tool.Wait(), 1);
    QVERIFY2(tool.WaitFor(message.toUtf8()), tool.shown().constData());
    QCOMPARE(Contents(link ? other : path), original);
    QCOMPARE(Contents(moved), original);
}

void TestSettingsToolTerminal::folderSwappedWhileRootTypes_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("swap");  // run by the teacher in their home, at the prompt
    QTest::addColumn<QString>("message");

    QTest::newRow("set-password, app swapped for a link to another copy")
        << "set-password"
        << "mv app app.old && ln -s ../other app" << QStringLiteral("的路径经过链接");
    QTest::newRow("set-password, app swapped for another folder holding a copy")
        << "set-password"
        << "mv app app.old && mv copy app" << QStringLiteral("被换成了别的");
    QTest::newRow("create, sys swapped for a link to a folder of root's")
        << "create"
        << "mv app/sys app/sys.old && ln -s ../../other/sys app/sys"
        << QStringLiteral("被换成了别的");
    QTest::newRow("create, app swapped for another folder")
        << "create"
        << "mv app app.old && mv copy app" << QStringLiteral("被换成了别的");
    // A mount needs more than the teacher's rights (FUSE lets a user mount over a folder of their
    // own): made here by root, it stands for one.
    QTest::newRow("set-password, another copy mounted over app")
        << "set-password"
        << "root: mount --bind copy app" << QStringLiteral("被换成了别的");
}

// A teacher who may rename folders above the settings file (their home holds the program) swaps
// one of them while root types the password: root's tool changes no other file, makes none
// elsewhere, and does not report success.
void TestSettingsToolTerminal::folderSwappedWhileRootTypes() {
    QFETCH(QString, command);
    QFETCH(QString, swap);
    QFETCH(QString, message);
    if (::geteuid() != 0)
        QSKIP("the teacher is another account, run through setpriv by root");

    QTemporaryDir school;
    QVERIFY(school.isValid());
    QVERIFY(QFile::setPermissions(school.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ExeOwner | QFile::ReadOther |
                                                     QFile::ExeOther));
    const QDir root(school.path());
    // Root's own copy elsewhere, and the teacher's home with the program (its sys/ root's) and a
    // second copy whose folders are root's. set-password finds a settings file in each; create
    // finds none.
    for (const char* folder : {"other/sys", "home/app/sys", "home/copy/sys"})
        QVERIFY(root.mkpath(QString::fromLatin1(folder)));
    QVERIFY(Own(root.filePath(QStringLiteral("home")), kTeacher));
    QVERIFY(Own(root.filePath(QStringLiteral("home/app")), kTeacher));
    const bool create = command == u"create";
    const QByteArray bytes = NoisySettings(SettingsRecord::Size);
    if (!create) {
        for (const char* file : {"other/sys/vorn09", "home/app/sys/vorn09", "home/copy/sys/vorn09"})
            WriteFile(root.filePath(QString::fromLatin1(file)), bytes);
    }
    const QString path = root.filePath(QStringLiteral("home/app/sys/vorn09"));

    ToolAtTerminal tool({command, path});
    QVERIFY(tool.started());
    QVERIFY(tool.WaitFor(QByteArrayLiteral("：")));
    const QString home = root.filePath(QStringLiteral("home"));
    const bool mount = swap.startsWith(QStringLiteral("root: "));
    if (mount) {
        QCOMPARE(QProcess::execute(QStringLiteral("sh"),
                                   {QStringLiteral("-c"),
                                    QStringLiteral("cd '%1' && %2").arg(home, swap.sliced(6))}),
                 0);
    }
    const auto unmountApp = [&home] {
        return QProcess::execute(QStringLiteral("umount"), {home + QStringLiteral("/app")});
    };
    auto unmount = qScopeGuard([&] {
        if (mount)
            unmountApp();
    });
    if (!mount) {
        QVERIFY(AsTeacher(QStringLiteral("cd '%1' && %2").arg(home, swap)));
    }
    tool.Type("abc123\r");
    QVERIFY(tool.WaitFor(QByteArrayLiteral("请再输入一次")));
    tool.Type("abc123\r");
    QCOMPARE(tool.Wait(), 1);
    QVERIFY2(tool.WaitFor(message.toUtf8()), tool.shown().constData());
    QVERIFY(!tool.shown().contains(QStringLiteral("已创建").toUtf8()));
    QVERIFY(!tool.shown().contains(QStringLiteral("已更改").toUtf8()));
    unmount.dismiss();
    if (mount)
        QCOMPARE(unmountApp(), 0);

    // Wherever the swap moved them, the three folders hold what they held.
    const QString copy = swap.contains(QStringLiteral("mv copy app")) ? QStringLiteral("home/app")
                                                                      : QStringLiteral("home/copy");
    const QString program = root.exists(QStringLiteral("home/app.old"))
                                ? QStringLiteral("home/app.old")
                                : QStringLiteral("home/app");
    const QString programSys = root.exists(program + QStringLiteral("/sys.old"))
                                   ? program + QStringLiteral("/sys.old")
                                   : program + QStringLiteral("/sys");
    for (const QString& sys :
         {QStringLiteral("other/sys"), copy + QStringLiteral("/sys"), programSys}) {
        const QDir folder(root.filePath(sys));
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden | QDir::System),
                 create ? QStringList() : QStringList{QStringLiteral("vorn09")});
        if (!create)
            QCOMPARE(Contents(folder.filePath(QStringLiteral("vorn09"))), bytes);
    }
}

QTEST_GUILESS_MAIN(TestSettingsToolTerminal)
#include "test_settings_tool_terminal.moc"
