// What the administrator put at their place for the MasterPassword setting decides, whatever it
// is: the program and the tool's check-master read it the same way, from the bytes that were
// checked, and a place the program cannot use turns the master password off instead of handing
// the decision to the teacher's place or to the built-in master password.

#include "../support/scratch_settings.h"
#include "platform/core/ini_value.h"
#include "settings/master_password.h"
#include "settings_tool_run.h"

#include <QStringEncoder>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(platform::IniValue::State)

namespace {

QString FastDigest(const QString& password) {
    return MakeMasterDigest(password, QByteArrayLiteral("table salt"), 3);
}

const QString kSystemFolder = QStringLiteral(CHENGLING_SYSTEM_CONFIG_DIR "/Chengling");
const QString kSystemFile = kSystemFolder + QStringLiteral("/chengling.conf");
const QString kKey = QStringLiteral("MasterPassword");

QByteArray Conf(const QString& value, const char* section = "General") {
    return QByteArray("[") + section + "]\nMasterPassword=\"" + value.toUtf8() + "\"\n";
}

// What the administrator put at their place.
enum class Put { Nothing, File, FolderOnly, FileAsFolder, LinkToNowhere, FolderLinkToNowhere };

bool Remove(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        return true;
    if (S_ISDIR(info.st_mode))
        return QDir(path).removeRecursively();
    return ::unlink(name.constData()) == 0;
}

bool PutAtSystemPlace(Put put, const QByteArray& bytes) {
    if (!Remove(kSystemFolder))
        return false;
    const QByteArray folder = QFile::encodeName(kSystemFolder);
    switch (put) {
        case Put::Nothing:
            return true;
        case Put::FolderOnly:
            return QDir().mkpath(kSystemFolder);
        case Put::File: {
            QFile file(kSystemFile);
            return QDir().mkpath(kSystemFolder) && file.open(QIODevice::WriteOnly) &&
                   file.write(bytes) == bytes.size();
        }
        case Put::FileAsFolder: {
            QFile file(kSystemFolder);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        }
        case Put::LinkToNowhere:
            return QDir().mkpath(kSystemFolder) &&
                   ::symlink("/mnt/chengling-share-not-mounted/chengling.conf",
                             QFile::encodeName(kSystemFile).constData()) == 0;
        case Put::FolderLinkToNowhere:
            return ::symlink("/mnt/chengling-share-not-mounted", folder.constData()) == 0;
    }
    return false;
}

QByteArray Utf16(const QByteArray& text) {
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return encoder.encode(QString::fromUtf8(text));
}

}  // namespace

Q_DECLARE_METATYPE(Put)

class TestMasterSetting : public QObject {
    Q_OBJECT

  private slots:
    void generalValue_data();
    void generalValue();
    void administratorsPlace_data();
    void administratorsPlace();
    void readFromTheCheckedBytes();
};

void TestMasterSetting::generalValue_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<platform::IniValue::State>("state");
    QTest::addColumn<QString>("value");

    using State = platform::IniValue::State;
    QTest::newRow("quoted, as the README writes it")
        << QByteArray("[General]\nMasterPassword=\"a$b==\"\n") << State::Found << "a$b==";
    QTest::newRow("unquoted, spaces around, CRLF and a UTF-8 mark (Notepad)")
        << QByteArray(
               "\xEF\xBB\xBF; set by the school\r\n[general]\r\n Other = 1\r\n"
               "MasterPassword = a$b==\r\n")
        << State::Found << "a$b==";
    QTest::newRow("before any section")
        << QByteArray("MasterPassword=x\n[Other]\nKey=1\n") << State::Found << "x";
    QTest::newRow("empty: turned off")
        << QByteArray("[General]\nMasterPassword=\n") << State::Found << "";
    QTest::newRow("escapes in quotes")
        << QByteArray("[General]\nMasterPassword=\"a\\\"b\\\\c\"\n") << State::Found << "a\"b\\c";
    QTest::newRow("another section")
        << QByteArray("[Chengling]\nMasterPassword=x\n") << State::NoKey << "";
    QTest::newRow("another key's case")
        << QByteArray("[General]\nmasterpassword=x\n") << State::NoKey << "";
    QTest::newRow("a comment") << QByteArray("[General]\n;MasterPassword=x\n#MasterPassword=y\n")
                               << State::NoKey << "";
    QTest::newRow("twice") << QByteArray("MasterPassword=x\n[General]\nMasterPassword=y\n")
                           << State::Twice << "";
    QTest::newRow("UTF-16 with its mark")
        << Utf16("[General]\nMasterPassword=x\n") << State::NotText << "";
    QTest::newRow("UTF-16 without its mark")
        << Utf16("[General]\nMasterPassword=x\n").mid(2) << State::NotText << "";
    QTest::newRow("not UTF-8") << QByteArray("[General]\nMasterPassword=\xB0\xA1\n")
                               << State::NotText << "";
}

void TestMasterSetting::generalValue() {
    QFETCH(QByteArray, text);
    QFETCH(platform::IniValue::State, state);
    QFETCH(QString, value);

    const platform::IniValue found = platform::ReadIniGeneralValue(text, kKey);
    QCOMPARE(found.state, state);
    QCOMPARE(found.value, value);
}

void TestMasterSetting::administratorsPlace_data() {
    QTest::addColumn<Put>("put");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("digestFrom");  // "site", "own" or "" (off)
    QTest::addColumn<QString>("told");        // what check-master says of the place

    const QString site = FastDigest(QStringLiteral("site"));
    QTest::newRow("nothing there: the teacher's own") << Put::Nothing << QByteArray() << "own"
                                                      << "管理员未设置";
    QTest::newRow("the administrator's digest") << Put::File << Conf(site) << "site"
                                                << "[General] 中有 MasterPassword";
    QTest::newRow("UTF-16, as PowerShell's > writes it") << Put::File << Utf16(Conf(site)) << ""
                                                         << "UTF-16";
    QTest::newRow("[Chengling] instead of [General]") << Put::File << Conf(site, "Chengling") << ""
                                                      << "写在 [Chengling] 里";
    QTest::newRow("a file without the key") << Put::File << QByteArray("[General]\nOther=1\n") << ""
                                            << "[General] 中没有";
    QTest::newRow("the key twice")
        << Put::File << Conf(site) + "MasterPassword=" + FastDigest("x").toUtf8() << ""
        << "不止一个";
    QTest::newRow("a link to a share not mounted") << Put::LinkToNowhere << QByteArray() << ""
                                                   << "/mnt/chengling-share-not-mounted";
    QTest::newRow("the folder a link to a share not mounted")
        << Put::FolderLinkToNowhere << QByteArray() << ""
        << "/mnt/chengling-share-not-mounted";
    QTest::newRow("the folder a file") << Put::FileAsFolder << Conf(site) << ""
                                       << "不是文件夹";
    QTest::newRow("the folder without the file") << Put::FolderOnly << QByteArray() << ""
                                                 << "其中却没有这个文件";
}

void TestMasterSetting::administratorsPlace() {
    QFETCH(Put, put);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, digestFrom);
    QFETCH(QString, told);

    ScratchSettings scratch(QStringLiteral("Chengling"), QStringLiteral("chengling"));
    if (!scratch.Has(ScratchSettings::Place::Machine))
        QSKIP("a private copy of the administrator's folder needs root");
    const QString own = FastDigest(QStringLiteral("own"));
    QVERIFY(scratch.Put(ScratchSettings::Place::User, kKey, own));
    QVERIFY(PutAtSystemPlace(put, bytes));
    const auto cleanUp = qScopeGuard([] { Remove(kSystemFolder); });

    const QString digest = ReadMasterDigestSetting();
    QCOMPARE(MasterDigestMatches(digest, QStringLiteral("site")), digestFrom == u"site");
    QCOMPARE(MasterDigestMatches(digest, QStringLiteral("own")), digestFrom == u"own");
    QVERIFY(!MasterDigestMatches(digest, QStringLiteral("qalmveru")));

    const Run run = RunTool({QStringLiteral("check-master")}, {});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[1].startsWith(QStringLiteral("1. ") + kSystemFile), qPrintable(run.out));
    QVERIFY2(lines[1].contains(told), qPrintable(run.out));
    const QString verdict = digestFrom == u"site"  ? QStringLiteral("：使用")
                            : digestFrom.isEmpty() ? QStringLiteral("：主密码停用")
                                                   : QStringLiteral("：忽略");
    QVERIFY2(lines[1].contains(verdict), qPrintable(run.out));
    QVERIFY2(lines[3].contains(digestFrom.isEmpty() ? QStringLiteral("主密码停用")
                                                    : QStringLiteral("主密码由")),
             qPrintable(run.out));
}

// The bytes that were checked are the ones parsed: no copy goes through the temporary folder,
// where another process of the teacher's could swap it, so a TMPDIR where no file can be made
// (/proc) changes nothing, and nothing is left in one where files can be made.
void TestMasterSetting::readFromTheCheckedBytes() {
    ScratchSettings scratch(QStringLiteral("Chengling"), QStringLiteral("chengling"));
    if (!scratch.Has(ScratchSettings::Place::Machine))
        QSKIP("a private copy of the administrator's folder needs root");
    QVERIFY(PutAtSystemPlace(Put::File, Conf(FastDigest(QStringLiteral("site")))));
    const auto cleanUp = qScopeGuard([] { Remove(kSystemFolder); });
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QByteArray before = qgetenv("TMPDIR");
    const auto restore = qScopeGuard([&before] { qputenv("TMPDIR", before); });

    for (const QString& tmpdir : {temp.path(), QStringLiteral("/proc")}) {
        qputenv("TMPDIR", QFile::encodeName(tmpdir));
        QVERIFY2(MasterDigestMatches(ReadMasterDigestSetting(), QStringLiteral("site")),
                 qPrintable(tmpdir));
        QCOMPARE(
            QDir(temp.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            QStringList());
    }
}

QTEST_GUILESS_MAIN(TestMasterSetting)
#include "test_master_setting.moc"
