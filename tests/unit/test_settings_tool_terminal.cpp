// The settings-file tool at a real terminal (a pseudo-terminal): echo is off while a password is
// typed and on again however the tool ends.

#include <QByteArray>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The tool on its own terminal; the test holds the terminal's other end.
class ToolAtTerminal {
  public:
    explicit ToolAtTerminal(const QStringList& arguments) {
        QList<QByteArray> words{QByteArrayLiteral(CHENGLING_SETTINGS_TOOL)};
        for (const QString& argument : arguments)
            words << argument.toLocal8Bit();
        pid_ = forkpty(&terminal_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            const rlimit noCore{0, 0};  // Ctrl+\ would leave a core file
            setrlimit(RLIMIT_CORE, &noCore);
            std::vector<char*> argv;
            for (QByteArray& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~ToolAtTerminal() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (terminal_ >= 0)
            close(terminal_);
    }

    bool started() const { return pid_ > 0; }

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

    void Type(const QByteArray& keys) {
        if (!keys.isEmpty())
            QCOMPARE(write(terminal_, keys.data(), size_t(keys.size())), ssize_t(keys.size()));
    }
    void Signal(int number) { kill(pid_, number); }

    // The tool's end: its exit code, or minus the signal that ended it.
    int Wait() {
        int status = 0;
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            }
            QTest::qWait(50);
        }
        return 1000;
    }

  private:
    int terminal_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
    QByteArray shown_;
};

}  // namespace

class TestSettingsToolTerminal : public QObject {
    Q_OBJECT

  private slots:
    void echoComesBack_data();
    void echoComesBack();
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

QTEST_GUILESS_MAIN(TestSettingsToolTerminal)
#include "test_settings_tool_terminal.moc"
