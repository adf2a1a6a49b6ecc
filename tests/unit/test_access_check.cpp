// The access check of the settings login, the master password digest and its setting.

#include "../support/scratch_settings.h"
#include "settings/access_check.h"
#include "settings/master_password.h"

#include <QSettings>
#include <QTest>

namespace {

// Few iterations keep the table fast; the digest format is the same.
QString FastDigest(const QString& password) {
    return MakeMasterDigest(password, QByteArrayLiteral("table salt"), 3);
}

enum class Stored { NeverRead, Read, ReadThenFailed };

}  // namespace

Q_DECLARE_METATYPE(Stored)

class TestAccessCheck : public QObject {
    Q_OBJECT

  private slots:
    void accepted_data();
    void accepted();
    void pbkdf2_data();
    void pbkdf2();
    void malformedDigest_data();
    void malformedDigest();
    void builtInDigest();
    void setting_data();
    void setting();
};

void TestAccessCheck::accepted_data() {
    QTest::addColumn<Stored>("state");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("master");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<bool>("accepted");

    const QString demo = QStringLiteral("123456");
    const QString master = FastDigest(QStringLiteral("qalmveru"));
    const QString qalmveru = QStringLiteral("qalmveru");

    QTest::newRow("stored password") << Stored::Read << demo << master << demo << true;
    QTest::newRow("wrong password") << Stored::Read << demo << master << "12345" << false;
    QTest::newRow("master, whatever is stored")
        << Stored::Read << demo << master << qalmveru << true;
    QTest::newRow("empty stored, empty entry") << Stored::Read << "" << master << "" << true;
    QTest::newRow("empty entry, stored set") << Stored::Read << demo << master << "" << false;
    QTest::newRow("inner space kept") << Stored::Read << "12 34" << master << "12 34" << true;
    QTest::newRow("space before") << Stored::Read << demo << master << " 123456" << false;
    QTest::newRow("space after") << Stored::Read << demo << master << "123456 " << false;
    QTest::newRow("master with space after")
        << Stored::Read << demo << master << "qalmveru " << false;
    QTest::newRow("master with zero after")
        << Stored::Read << demo << master << qalmveru + QChar::Null << false;
    QTest::newRow("master with zeros after, nothing stored")
        << Stored::NeverRead << "" << master << qalmveru + QString(3, QChar::Null) << false;
    QTest::newRow("zero inside master")
        << Stored::Read << demo << master << "qalm" + QString(QChar::Null) + "veru" << false;
    QTest::newRow("upper-case master") << Stored::Read << demo << master << "qalmverU" << false;
    QTest::newRow("case of stored") << Stored::Read << "abc" << master << "ABC" << false;
    QTest::newRow("master disabled") << Stored::Read << demo << "" << qalmveru << false;
    QTest::newRow("master disabled, stored still works")
        << Stored::Read << demo << "" << demo << true;
    QTest::newRow("master disabled, empty entry") << Stored::Read << demo << ""
                                                  << "" << false;
    QTest::newRow("another master")
        << Stored::Read << demo << FastDigest(QStringLiteral("other")) << "other" << true;
    QTest::newRow("another master, old one refused")
        << Stored::Read << demo << FastDigest(QStringLiteral("other")) << qalmveru << false;
    QTest::newRow("read failed, earlier password refused")
        << Stored::ReadThenFailed << demo << master << demo << false;
    QTest::newRow("read failed, empty entry refused")
        << Stored::ReadThenFailed << "" << master << "" << false;
    QTest::newRow("read failed, master accepted")
        << Stored::ReadThenFailed << demo << master << qalmveru << true;
    QTest::newRow("never read, empty entry refused")
        << Stored::NeverRead << "" << master << "" << false;
    QTest::newRow("never read, master accepted")
        << Stored::NeverRead << "" << master << qalmveru << true;
}

void TestAccessCheck::accepted() {
    QFETCH(Stored, state);
    QFETCH(QString, stored);
    QFETCH(QString, master);
    QFETCH(QString, entered);
    QFETCH(bool, accepted);

    AccessCheck check(master);
    if (state != Stored::NeverRead) {
        check.SetStoredPassword(stored);
    }
    if (state == Stored::ReadThenFailed) {
        check.SetStoredPasswordUnavailable();
    }
    QCOMPARE(check.IsPasswordAccepted(entered, check.MasterDigestReader()()), accepted);
}

// Published PBKDF2-HMAC-SHA256 vectors; the 64-byte ones take two blocks.
void TestAccessCheck::pbkdf2_data() {
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<QByteArray>("expectedHex");

    QTest::newRow("passwd/salt/1") << QByteArray("passwd") << QByteArray("salt") << 1
                                   << QByteArray(
                                          "55ac046e56e3089fec1691c22544b605"
                                          "f94185216dde0465e68b9d57c20dacbc"
                                          "49ca9cccf179b645991664b39d77ef31"
                                          "7c71b845b1e30bd509112041d3a19783");
    QTest::newRow("Password/NaCl/80000") << QByteArray("Password") << QByteArray("NaCl") << 80000
                                         << QByteArray(
                                                "4ddcd8f60b98be21830cee5ef22701f9"
                                                "641a4418d04c0414aeff08876b34ab56"
                                                "a1d425a1225833549adb841b51c9b317"
                                                "6a272bdebba1d078478f62b397f33c8d");
    QTest::newRow("password/salt/4096") << QByteArray("password") << QByteArray("salt") << 4096
                                        << QByteArray(
                                               "c5e478d59288c841aa530db6845c4c8d"
                                               "962893a001ce4e11a4963873aa98134a");
}

void TestAccessCheck::pbkdf2() {
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(QByteArray, expectedHex);

    const QByteArray expected = QByteArray::fromHex(expectedHex);
    QCOMPARE(Pbkdf2HmacSha256(password, salt, iterations, int(expected.size())).toHex(),
             expectedHex);
}

// A digest of "secret" made right in every part but the ones a row changes: the hash is the real
// derivation at its length, so that only the checks of the form refuse it.
QString SecretDigest(int iterations, const QByteArray& salt, int hashBytes) {
    const QByteArray hash = Pbkdf2HmacSha256("secret", salt, iterations, hashBytes);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

void TestAccessCheck::malformedDigest_data() {
    QTest::addColumn<QString>("digest");

    const QByteArray salt = QByteArrayLiteral("sixteen byte slt");
    // One byte of hash lets one guess in 256 through; each further 32 bytes cost one more
    // whole derivation per attempt.
    QTest::newRow("one-byte hash") << SecretDigest(3, salt, 1);
    QTest::newRow("31-byte hash") << SecretDigest(3, salt, 31);
    QTest::newRow("33-byte hash") << SecretDigest(3, salt, 33);
    QTest::newRow("4 KB hash") << SecretDigest(3, salt, 4096);
    QTest::newRow("7-byte salt") << SecretDigest(3, salt.first(7), 32);
    QTest::newRow("65-byte salt") << SecretDigest(3, salt.repeated(4) + 'x', 32);
    QTest::newRow("no salt") << SecretDigest(3, {}, 32);

    const QStringList parts = FastDigest(QStringLiteral("secret")).split(u'$');
    const auto with = [&parts](int index, const QString& value) {
        QStringList changed = parts;
        changed[index] = value;
        return changed.join(u'$');
    };
    QTest::newRow("other scheme") << with(0, QStringLiteral("pbkdf2-sha1"));
    QTest::newRow("zero iterations") << with(1, QStringLiteral("0"));
    QTest::newRow("iterations not a number") << with(1, QStringLiteral("3x"));
    QTest::newRow("too many iterations") << with(1, QStringLiteral("2000000000"));
    QTest::newRow("one more than the login can wait for") << with(1, QStringLiteral("1000001"));
    QTest::newRow("ten million iterations") << with(1, QStringLiteral("10000000"));
    QTest::newRow("salt not base64") << with(2, QStringLiteral("!!"));
    QTest::newRow("empty hash") << with(3, QString());
    QTest::newRow("part missing") << parts.mid(0, 3).join(u'$');
    QTest::newRow("plain password") << QStringLiteral("secret");
}

void TestAccessCheck::malformedDigest() {
    QFETCH(QString, digest);

    QVERIFY(MasterDigestMatches(FastDigest(QStringLiteral("secret")), QStringLiteral("secret")));
    QVERIFY(MasterDigestMatches(SecretDigest(3, QByteArrayLiteral("eight by"), 32),
                                QStringLiteral("secret")));
    QVERIFY(!IsUsableMasterDigest(digest));
    QVERIFY(!MasterDigestMatches(digest, QStringLiteral("secret")));
    QVERIFY(!MasterDigestMatches(digest, QString()));
}

void TestAccessCheck::builtInDigest() {
    const QString digest = BuiltInMasterDigest();
    QVERIFY(!digest.contains(QStringLiteral("qalmveru")));
    QVERIFY(MasterDigestMatches(digest, QStringLiteral("qalmveru")));
    QVERIFY(!MasterDigestMatches(digest, QStringLiteral("qalmverU")));
    QVERIFY(!MasterDigestMatches(digest, QString()));
}

// How a settings store is found: absent, holding a value (or holding none), or in a state that
// cannot be read.
enum class Store { Absent, Value, Folder, Pipe };
Q_DECLARE_METATYPE(Store)

void TestAccessCheck::setting_data() {
    QTest::addColumn<Store>("userStore");
    QTest::addColumn<QVariant>("user");
    QTest::addColumn<Store>("systemStore");
    QTest::addColumn<QVariant>("system");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("masterOn");

    const QVariant absent;
    const QVariant other = FastDigest(QStringLiteral("other"));
    const QVariant third = FastDigest(QStringLiteral("third"));
    const QVariant empty = QString();
    const auto value = Store::Value;
    const auto none = Store::Absent;

    QTest::newRow("absent: built-in master")
        << none << absent << none << absent << "qalmveru" << true << true;
    QTest::newRow("stores without the key: built-in")
        << value << absent << value << absent << "qalmveru" << true << true;
    QTest::newRow("user scope") << value << other << none << absent << "other" << true << true;
    QTest::newRow("user scope replaces built-in")
        << value << other << none << absent << "qalmveru" << false << true;
    QTest::newRow("system scope as fallback")
        << none << absent << value << third << "third" << true << true;
    QTest::newRow("user scope before system")
        << value << other << value << third << "third" << false << true;
    QTest::newRow("empty disables")
        << value << empty << none << absent << "qalmveru" << false << false;
    QTest::newRow("empty never lets empty through")
        << value << empty << none << absent << "" << false << false;
    QTest::newRow("system empty disables")
        << none << absent << value << empty << "qalmveru" << false << false;
    // A store that exists but cannot be read may be the one that turned the master off.
    QTest::newRow("folder in place of the user's file")
        << Store::Folder << absent << none << absent << "qalmveru" << false << false;
    QTest::newRow("pipe in place of the user's file")
        << Store::Pipe << absent << none << absent << "qalmveru" << false << false;
    QTest::newRow("folder in place of the user's file, system value")
        << Store::Folder << absent << value << third << "third" << false << false;
    QTest::newRow("folder in place of the system's file")
        << none << absent << Store::Folder << absent << "qalmveru" << false << false;
    QTest::newRow("user value before an unreadable system store")
        << value << other << Store::Folder << absent << "other" << true << true;
    QTest::newRow("malformed user value turns the master off")
        << value << QVariant(SecretDigest(3, QByteArrayLiteral("eight by"), 1)) << none << absent
        << "qalmveru" << false << false;
}

void TestAccessCheck::setting() {
    QFETCH(Store, userStore);
    QFETCH(QVariant, user);
    QFETCH(Store, systemStore);
    QFETCH(QVariant, system);
    QFETCH(QString, entered);
    QFETCH(bool, accepted);
    QFETCH(bool, masterOn);

    const auto blocker = [](Store store) {
        return store == Store::Pipe ? ScratchSettings::Blocker::Pipe
                                    : ScratchSettings::Blocker::Folder;
    };
    ScratchSettings scratch(QStringLiteral("Chengling"), QStringLiteral("chengling"));
    QVERIFY(scratch.IsValid());
    const auto put = [&](QSettings::Scope scope, Store store, const QVariant& value) {
        if (store == Store::Value) {
            QVERIFY(scratch.Put(scope, QStringLiteral("MasterPassword"), value));
        } else if (store != Store::Absent && !scratch.Block(scope, blocker(store))) {
            QSKIP("Settings live in the registry here: no file for a folder or pipe to replace");
        }
    };
    put(QSettings::UserScope, userStore, user);
    put(QSettings::SystemScope, systemStore, system);

    const QString digest = ReadMasterDigestSetting();
    AccessCheck check(digest);
    check.SetStoredPassword(QStringLiteral("123456"));
    QCOMPARE(check.IsPasswordAccepted(entered, digest), accepted);
    QCOMPARE(IsUsableMasterDigest(digest), masterOn);
    QVERIFY(check.IsPasswordAccepted(QStringLiteral("123456"), digest));
}

QTEST_GUILESS_MAIN(TestAccessCheck)
#include "test_access_check.moc"
