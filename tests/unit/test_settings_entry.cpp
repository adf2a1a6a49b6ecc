// What the hardware settings entry makes of the settings file: the stored password, or the
// refusal with its advice, and the message the teacher reads.

#include <QDir>
#include <QTest>

#include "settings/master_password.h"
#include "settings/password_encoder.h"
#include "settings/settings_entry.h"
#include "settings/settings_file_writer.h"

Q_DECLARE_METATYPE(SettingsRecord)
Q_DECLARE_METATYPE(SettingsReadError::Repair)
Q_DECLARE_METATYPE(StoredPasswordRefusal)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

using Repair = SettingsReadError::Repair;

// A program folder whose name holds a space, as under "Program Files".
const QString kAppPath = QStringLiteral("/opt/课堂 反馈");

// The tool and the file in the advice, quoted for the shell the administrator pastes into: sh, or
// on Windows cmd.
QString Quoted(const QString& path) {
#ifdef Q_OS_WIN
    const QChar quote = u'"';
#else
    const QChar quote = u'\'';
#endif
    return quote + QDir::toNativeSeparators(path) + quote;
}

QString Tool() {
    return Quoted(kAppPath + "/chengling-settings");
}

QString File() {
    return Quoted(kAppPath + "/sys/vorn09");
}

SettingsRecord RecordOf(const SettingsRecord::PasswordCodes& codes) {
    return ParseSettingsRecord(NewSettingsFileBytes(codes));
}

// The code that decodes to one character of code page 936's ASCII part.
qint16 CodeOf(char character) {
    return qint16(2 * (int(character) + 37) - 1234);
}

}  // namespace

class TestSettingsEntry : public QObject {
    Q_OBJECT

  private slots:
    void storedPassword_data();
    void storedPassword();
    void readRefusalAdvice_data();
    void readRefusalAdvice();
    void refusalMessage_data();
    void refusalMessage();
};

void TestSettingsEntry::storedPassword_data() {
    QTest::addColumn<SettingsRecord>("record");
    QTest::addColumn<QString>("password");  // empty: refused

    QTest::newRow("written by the tool") << RecordOf(EncodePassword("k80pass")) << "k80pass";
    QTest::newRow("Chinese") << RecordOf(EncodePassword(QStringLiteral("你翎"))) << "你翎";
    SettingsRecord::PasswordCodes spaced{};
    spaced.fill(CodeOf(' '));
    spaced[2] = CodeOf('a');
    spaced[3] = CodeOf(' ');
    spaced[4] = CodeOf('b');
    QTest::newRow("spaces around and inside") << RecordOf(spaced) << "a b";
    QTest::newRow("a code beyond every character")
        << RecordOf(SettingsRecord::PasswordCodes{32767, 32767}) << "";
    SettingsRecord::PasswordCodes lost = EncodePassword("k80pass");
    lost[31] = qint16(2 * (0x81 + 37) - 1234);
    QTest::newRow("a lone lead byte of code page 936") << RecordOf(lost) << "";
}

void TestSettingsEntry::storedPassword() {
    QFETCH(SettingsRecord, record);
    QFETCH(QString, password);

    const StoredPasswordOutcome outcome = StoredPasswordOf(record, kAppPath);
    if (!password.isEmpty()) {
        QVERIFY(std::holds_alternative<QString>(outcome));
        QCOMPARE(std::get<QString>(outcome), password);
        return;
    }
    QVERIFY(std::holds_alternative<StoredPasswordRefusal>(outcome));
    const auto& refusal = std::get<StoredPasswordRefusal>(outcome);
    QVERIFY2(
        refusal.failure.startsWith(QStringLiteral("设置文件 %1 中保存的密码无法使用：")
                                       .arg(QDir::toNativeSeparators(kAppPath + "/sys/vorn09"))),
        qPrintable(refusal.failure));
    QCOMPARE(refusal.advice,
             QStringLiteral("请管理员用 %1 set-password %2 重新设置密码。").arg(Tool(), File()));
}

void TestSettingsEntry::readRefusalAdvice_data() {
    QTest::addColumn<Repair>("repair");
    QTest::addColumn<QString>("advice");  // %1 the tool, %2 the settings file

    QTest::newRow("nothing there") << Repair::Create << "请管理员用 %1 create %2 创建设置文件。";
    QTest::newRow("something else in its place")
        << Repair::Replace << "请管理员移走它，再用 %1 create %2 创建设置文件。";
    QTest::newRow("not readable") << Repair::MakeReadable << "请管理员让当前用户可以读取该文件。";
    QTest::newRow("damaged") << Repair::Restore
                             << "请管理员从备份恢复该文件，或删除它后用 %1 create %2 重新创建。";
    QTest::newRow("a fault that may pass")
        << Repair::TryAgain << "请稍后再试一次；如果一直失败，请管理员检查存储设备。";
    QTest::newRow("held by another program")
        << Repair::CloseHolder << "请关闭正在使用该文件的程序，然后再试一次。";
    QTest::newRow("storage does not answer")
        << Repair::Reach << "请管理员检查存放该文件的存储设备或网络连接。";
}

void TestSettingsEntry::readRefusalAdvice() {
    QFETCH(Repair, repair);
    QFETCH(QString, advice);

    const StoredPasswordRefusal refusal =
        ReadRefusal(SettingsReadError(QStringLiteral("读不到"), repair), kAppPath);
    QCOMPARE(refusal.failure, QStringLiteral("读不到"));
    QCOMPARE(refusal.advice, advice.contains(u'%') ? advice.arg(Tool(), File()) : advice);
}

void TestSettingsEntry::refusalMessage_data() {
    QTest::addColumn<StoredPasswordRefusal>("refusal");
    QTest::addColumn<std::optional<QString>>("masterDigest");
    QTest::addColumn<QString>("message");

    const StoredPasswordRefusal missing{QStringLiteral("设置文件不存在。"),
                                        QStringLiteral("请管理员创建设置文件。")};
    QTest::newRow("master password usable")
        << missing << std::optional(MakeMasterDigest("qalmveru", "saltsalt", 1))
        << "设置文件不存在。\n只能使用主密码登录。\n请管理员创建设置文件。";
    QTest::newRow("master password off") << missing << std::optional(QString())
                                         << "设置文件不存在。\n主密码已停用，现在没有任何密码能打开"
                                            "硬件设置。\n请管理员创建设置文件。";
    QTest::newRow("master setting unusable")
        << missing << std::optional(QStringLiteral("pbkdf2-sha256$1$$"))
        << "设置文件不存在。\n主密码已停用，现在没有任何密码能打开硬件设置。\n请管理员创建设置文件"
           "。";
    QTest::newRow("master setting did not answer")
        << missing << std::optional<QString>()
        << "设置文件不存在。\n主密码的设置在 5 "
           "秒内没有响应，现在没有任何密码能打开硬件设置。\n请管理员创建设置文件。";
    QTest::newRow("program folder")
        << ProgramFolderRefusal(QStringLiteral("程序所在的文件夹名称无法识别。"))
        << std::optional(MakeMasterDigest("qalmveru", "saltsalt", 1))
        << "程序所在的文件夹名称无法识别。\n只能使用主密码登录。\n"
           "请管理员把程序移到名称只含常规文字的文件夹中。";
}

void TestSettingsEntry::refusalMessage() {
    QFETCH(StoredPasswordRefusal, refusal);
    QFETCH(std::optional<QString>, masterDigest);
    QFETCH(QString, message);

    QCOMPARE(RefusalMessage(refusal, masterDigest), message);
}

QTEST_GUILESS_MAIN(TestSettingsEntry)
#include "test_settings_entry.moc"
