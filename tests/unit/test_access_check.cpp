// The access check of the settings login, the master password digest and its setting.

#include "../support/scratch_settings.h"
#include "settings/access_check.h"
#include "settings/master_password.h"

#include <QTest>

#include <utility>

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

// What a place holds: nothing, a store without the key or with a value, or a store that must
// not be used as it stands.
using Place = ScratchSettings::Place;
using Spoilt = ScratchSettings::Spoilt;
struct Store {
    enum class Kind { Absent, Value, Spoilt } kind = Kind::Absent;
    QString value;  // null: the store has no such key
    Spoilt spoilt = Spoilt::Folder;
};
Q_DECLARE_METATYPE(Store)

namespace {

Store None() {
    return {};
}
Store Value(const QString& value) {
    return {Store::Kind::Value, value};
}
Store Spoil(Spoilt how, const QString& value = {}) {
    return {Store::Kind::Spoilt, value, how};
}

}  // namespace

// The administrator's places come first: the policy, then the machine's; the user's own only
// where both say nothing. A place that cannot be trusted turns the master password off.
void TestAccessCheck::setting_data() {
    QTest::addColumn<Store>("policy");
    QTest::addColumn<Store>("machine");
    QTest::addColumn<Store>("user");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("masterOn");

    const QString other = FastDigest(QStringLiteral("other"));
    const QString third = FastDigest(QStringLiteral("third"));
    const QString fourth = FastDigest(QStringLiteral("fourth"));
    const QString off = QStringLiteral("");
    const QString noKey;

    QTest::newRow("absent: built-in master")
        << None() << None() << None() << "qalmveru" << true << true;
    // On Windows a key without the value is what Group Policy and the installer leave behind; on
    // Linux a file at the administrator's place without the setting is one the administrator
    // meant to use, and the master password is off.
#ifdef Q_OS_WIN
    const bool noKeyPasses = true;
#else
    const bool noKeyPasses = false;
#endif
    QTest::newRow("stores without the key: built-in")
        << Value(noKey) << Value(noKey) << Value(noKey) << "qalmveru" << noKeyPasses << noKeyPasses;
    QTest::newRow("machine and user without the key: built-in")
        << None() << Value(noKey) << Value(noKey) << "qalmveru" << noKeyPasses << noKeyPasses;
    QTest::newRow("user without the key: built-in")
        << None() << None() << Value(noKey) << "qalmveru" << true << true;
    QTest::newRow("machine absent, user digest")
        << None() << None() << Value(other) << "other" << true << true;
    QTest::newRow("machine absent, user digest replaces built-in")
        << None() << None() << Value(other) << "qalmveru" << false << true;
    QTest::newRow("machine without the key, user digest")
        << None() << Value(noKey) << Value(other) << "other" << noKeyPasses << noKeyPasses;
    QTest::newRow("machine digest") << None() << Value(third) << None() << "third" << true << true;
    QTest::newRow("machine digest, user digest: machine's accepted")
        << None() << Value(third) << Value(other) << "third" << true << true;
    QTest::newRow("machine digest, user digest: user's refused")
        << None() << Value(third) << Value(other) << "other" << false << true;
    QTest::newRow("machine off, user digest")
        << None() << Value(off) << Value(other) << "other" << false << false;
    QTest::newRow("machine off, built-in refused")
        << None() << Value(off) << None() << "qalmveru" << false << false;
    QTest::newRow("user off, empty entry refused")
        << None() << None() << Value(off) << "" << false << false;
    QTest::newRow("policy digest before machine digest")
        << Value(fourth) << Value(third) << Value(other) << "fourth" << true << true;
    QTest::newRow("policy digest, machine's refused")
        << Value(fourth) << Value(third) << None() << "third" << false << true;
    QTest::newRow("policy off, machine digest")
        << Value(off) << Value(third) << None() << "third" << false << false;
    QTest::newRow("policy without the key, machine digest")
        << Value(noKey) << Value(third) << Value(other) << "third" << true << true;
    // What an unreadable or untrusted store says is unknown: it may be the one that turned the
    // master password off.
    QTest::newRow("machine unreadable (folder), user digest")
        << None() << Spoil(Spoilt::Folder) << Value(other) << "other" << false << false;
    QTest::newRow("machine unreadable (pipe)")
        << None() << Spoil(Spoilt::Pipe) << None() << "qalmveru" << false << false;
    QTest::newRow("policy unreadable, machine digest")
        << Spoil(Spoilt::Folder) << Value(third) << None() << "third" << false << false;
    QTest::newRow("user unreadable (folder)")
        << None() << None() << Spoil(Spoilt::Folder) << "qalmveru" << false << false;
    QTest::newRow("machine digest before an unreadable user store")
        << None() << Value(third) << Spoil(Spoilt::Folder) << "third" << true << true;
    QTest::newRow("other user's file as the user's")
        << None() << None() << Spoil(Spoilt::OtherUsersFile, other) << "other" << false << false;
    QTest::newRow("other user's file as the machine's, user digest")
        << None() << Spoil(Spoilt::OtherUsersFile, third) << Value(other) << "other" << false
        << false;
    QTest::newRow("machine number, user digest")
        << None() << Spoil(Spoilt::Number) << Value(other) << "other" << false << false;
    QTest::newRow("machine digest as bytes")
        << None() << Spoil(Spoilt::Bytes, third) << None() << "third" << false << false;
    QTest::newRow("machine digest as a list")
        << None() << Spoil(Spoilt::List, third) << None() << "third" << false << false;
    QTest::newRow("policy digest as a list, machine digest")
        << Spoil(Spoilt::List, fourth) << Value(third) << None() << "third" << false << false;
    QTest::newRow("user digest as a list")
        << None() << None() << Spoil(Spoilt::List, other) << "other" << false << false;
    QTest::newRow("malformed user value turns the master off")
        << None() << None() << Value(SecretDigest(3, QByteArrayLiteral("eight by"), 1))
        << "qalmveru" << false << false;
}

void TestAccessCheck::setting() {
    QFETCH(Store, policy);
    QFETCH(Store, machine);
    QFETCH(Store, user);
    QFETCH(QString, entered);
    QFETCH(bool, accepted);
    QFETCH(bool, masterOn);

    ScratchSettings scratch(QStringLiteral("Chengling"), QStringLiteral("chengling"));
    QVERIFY(scratch.IsValid());
    const QString key = QStringLiteral("MasterPassword");
    for (const auto& [place, store] :
         {std::pair{Place::Policy, policy}, {Place::Machine, machine}, {Place::User, user}}) {
        if (store.kind != Store::Kind::Absent && !scratch.Has(place))
            QSKIP("This system has no such place, or only root can have one of its own");
        if (store.kind == Store::Kind::Value) {
            QVERIFY(scratch.Put(place, key, store.value));
        } else if (store.kind == Store::Kind::Spoilt &&
                   !scratch.PutSpoilt(place, key, store.spoilt, store.value)) {
            QSKIP("This system (or a user other than root) cannot spoil a store in this way");
        }
    }

    const QString digest = ReadMasterDigestSetting();
    AccessCheck check(digest);
    check.SetStoredPassword(QStringLiteral("123456"));
    QCOMPARE(check.IsPasswordAccepted(entered, digest), accepted);
    QCOMPARE(IsUsableMasterDigest(digest), masterOn);
    QVERIFY(check.IsPasswordAccepted(QStringLiteral("123456"), digest));
}

QTEST_GUILESS_MAIN(TestAccessCheck)
#include "test_access_check.moc"
