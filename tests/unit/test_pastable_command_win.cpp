// Command lines in messages on Windows, pasted into cmd: each word reaches the command as it is
// and nothing in a word runs. A line made for PowerShell (a word holds %, $ or a backquote) runs
// nothing of its words in cmd either. Wine has no PowerShell to paste into.

#include "platform/core/pastable_command.h"
#include "settings/repair_advice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Pasted {
    int exitCode = -1;
    QString out;
};

// Runs `line` as cmd runs a line typed at its prompt, in `folder`.
Pasted PasteIntoCmd(const QString& line, const QString& folder) {
    QProcess shell;
    shell.setWorkingDirectory(folder);
    shell.setProgram(QStringLiteral("cmd.exe"));
    shell.setNativeArguments(QStringLiteral("/d /s /c \"%1\"").arg(line));
    shell.start();
    if (!shell.waitForFinished(30000))
        return {};
    return {shell.exitCode(), QString::fromUtf8(shell.readAllStandardOutput())};
}

// "MARK" in a row: a command that makes the folder `mark` in the folder the line runs in.
const QString kMark = QStringLiteral("mkdir mark");

}  // namespace

class TestPastableCommandWin : public QObject {
    Q_OBJECT

  private slots:
    void wordsReachTheCommandAsTheyAre_data();
    void wordsReachTheCommandAsTheyAre();
    void repairAdviceRunsNothingOfTheFolderName_data();
    void repairAdviceRunsNothingOfTheFolderName();
};

void TestPastableCommandWin::wordsReachTheCommandAsTheyAre_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("forCmd");  // false: the line is made for PowerShell

    QTest::newRow("plain path") << QStringLiteral("C:\\Chengling\\sys\\vorn09") << true;
    QTest::newRow("a space") << QStringLiteral("C:\\课堂 反馈\\sys\\vorn09") << true;
    QTest::newRow("cmd's & between commands") << QStringLiteral("C:\\t\\a&MARK&b\\vorn09") << true;
    QTest::newRow("quotes, a caret, brackets, a comma and a semicolon")
        << QStringLiteral("C:\\t\\a'b ^(c),d;e!\\vorn09") << true;
    QTest::newRow("a variable of cmd's") << QStringLiteral("C:\\t\\%PATH%&MARK&\\vorn09") << false;
    QTest::newRow("a variable and a subexpression of PowerShell's")
        << QStringLiteral("C:\\t\\$HOME $(MARK)&MARK&\\vorn09") << false;
    QTest::newRow("PowerShell's backquote and typographic quotes")
        << QStringLiteral("C:\\t\\`a\u201C&MARK&\u2018\\vorn09") << false;
}

void TestPastableCommandWin::wordsReachTheCommandAsTheyAre() {
    QFETCH(QString, word);
    QFETCH(bool, forCmd);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    word.replace(QStringLiteral("MARK"), kMark);
    const QString program = QDir::toNativeSeparators(QStringLiteral(CHENGLING_PRINT_ARGUMENTS));
    const QString line = platform::PastableCommand({program, word});

    const Pasted pasted = PasteIntoCmd(line, dir.path());
    if (forCmd) {
        QCOMPARE(pasted.exitCode, 0);
        QCOMPARE(pasted.out, word + u'|');
    } else {
        QVERIFY2(line.startsWith(QStringLiteral("& ")), qPrintable(line));
    }
    QVERIFY2(!QFileInfo::exists(dir.filePath(QStringLiteral("mark"))), qPrintable(line));
}

void TestPastableCommandWin::repairAdviceRunsNothingOfTheFolderName_data() {
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<bool>("forCmd");

    QTest::newRow("cmd's operators") << QStringLiteral("课堂 a&MARK&(b)'c") << true;
    QTest::newRow("PowerShell's and cmd's expansions")
        << QStringLiteral("a $(MARK) %PATH% `b&MARK&") << false;
}

// The program's advice names the tool in the program's folder: a folder named to run a command
// when the line is pasted (a teacher's copy of the program) runs nothing. The tool is a stand-in
// here that lists the words it was given.
void TestPastableCommandWin::repairAdviceRunsNothingOfTheFolderName() {
    QFETCH(QString, folderName);
    QFETCH(bool, forCmd);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString appPath = dir.filePath(folderName.replace(QStringLiteral("MARK"), kMark));
    QVERIFY(QDir().mkpath(appPath));
    QVERIFY(QFile::copy(QStringLiteral(CHENGLING_PRINT_ARGUMENTS),
                        appPath + QStringLiteral("/chengling-settings.exe")));
    const QString advice = RepairAdvice(SettingsReadError::Repair::Create, appPath);
    const qsizetype start = advice.indexOf(QStringLiteral("用 ")) + 2;
    const QString line = advice.mid(start, advice.lastIndexOf(QStringLiteral(" 创建")) - start);

    const Pasted pasted = PasteIntoCmd(line, dir.path());
    if (forCmd) {
        QCOMPARE(
            pasted.out,
            QStringLiteral("create|%1|").arg(QDir::toNativeSeparators(appPath + "/sys/vorn09")));
    }
    QVERIFY2(!QFileInfo::exists(dir.filePath(QStringLiteral("mark"))), qPrintable(line));
}

QTEST_GUILESS_MAIN(TestPastableCommandWin)
#include "test_pastable_command_win.moc"
