// Command lines in messages, pasted into a real shell: each word reaches the command as it is,
// and nothing in a word runs.

#include "platform/core/pastable_command.h"
#include "settings/repair_advice.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestPastableCommand : public QObject {
    Q_OBJECT

  private slots:
    void wordsReachTheCommandAsTheyAre_data();
    void wordsReachTheCommandAsTheyAre();
    void repairAdviceRunsNothingOfTheFolderName();
};

void TestPastableCommand::wordsReachTheCommandAsTheyAre_data() {
    QTest::addColumn<QString>("word");  // "MARK" stands for a file that must not be made

    QTest::newRow("plain path") << QStringLiteral("/opt/chengling/sys/vorn09");
    QTest::newRow("a space") << QStringLiteral("/opt/课堂 反馈/sys/vorn09");
    QTest::newRow("a quote ending the quoting")
        << QStringLiteral("/home/t/a';touch MARK;'b/vorn09");
    QTest::newRow("command substitution") << QStringLiteral("/home/t/$(touch MARK)/vorn09");
    QTest::newRow("backticks") << QStringLiteral("/home/t/`touch MARK`/vorn09");
    QTest::newRow("a semicolon and a pipe") << QStringLiteral("/home/t/a;touch MARK|cat/vorn09");
    QTest::newRow("a variable and a glob") << QStringLiteral("/home/$HOME/*/vorn09");
    QTest::newRow("a home folder tilde") << QStringLiteral("~root/vorn09");
    QTest::newRow("a line break") << QStringLiteral("/home/t/a\ntouch MARK\n/vorn09");
    QTest::newRow("double quotes and a backslash") << QStringLiteral("/home/t/\"a\\\"b/vorn09");
}

void TestPastableCommand::wordsReachTheCommandAsTheyAre() {
    QFETCH(QString, word);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString mark = dir.filePath(QStringLiteral("mark"));
    word.replace(QStringLiteral("MARK"), mark);
    const QString line =
        platform::PastableCommand({QStringLiteral("printf"), QStringLiteral("%s|"), word});

    QProcess shell;
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), line});
    QVERIFY(shell.waitForFinished(10000));
    QCOMPARE(shell.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), word + u'|');
    QVERIFY2(!QFile::exists(mark), qPrintable(line));
}

// The program's advice names the tool in the program's folder: a folder named to run a command
// when the line is pasted (a teacher's copy of the program) runs nothing. The tool is a script
// here that lists the words it was given.
void TestPastableCommand::repairAdviceRunsNothingOfTheFolderName() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString mark = dir.filePath(QStringLiteral("mark"));
    const QString appPath = dir.filePath(QStringLiteral("a $(touch %1) `touch %1` b").arg(mark));
    QVERIFY(QDir().mkpath(appPath));
    const QString tool = appPath + QStringLiteral("/chengling-settings");
    {
        QFile script(tool);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s|' \"$@\"\n");
    }
    QVERIFY(QFile::setPermissions(tool, QFile::ReadOwner | QFile::ExeOwner));
    const QString advice = RepairAdvice(SettingsReadError::Repair::Create, appPath);
    const qsizetype start = advice.indexOf(QStringLiteral("用 ")) + 2;
    const QString line = advice.mid(start, advice.lastIndexOf(QStringLiteral(" 创建")) - start);

    QProcess shell;
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), line});
    QVERIFY(shell.waitForFinished(10000));
    QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()),
             QStringLiteral("create|%1/sys/vorn09|").arg(appPath));
    QVERIFY2(!QFile::exists(mark), qPrintable(line));
}

QTEST_GUILESS_MAIN(TestPastableCommand)
#include "test_pastable_command.moc"
