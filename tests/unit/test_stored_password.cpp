// Decoding the stored password and its inverse, the encoder of the settings-file tool.

#include "platform/core/runtime_error.h"
#include "platform/core/vb_text.h"
#include "settings/password_encoder.h"
#include "settings/settings_record.h"
#include "settings/stored_password.h"

#include <QTest>

namespace {

// Stored codes of the current constants: code = 2 * (n + 37) - 1234 gives character n, one
// more than that lands exactly half-way between n and n + 1.
constexpr int kSpace = -1096;
constexpr int kSpaceByHalf = -1095;  // 32.5 -> 32
constexpr int kNul = -1160;

int CodeOf(char16_t character) {
    return 2 * (int(character) + 37) - 1234;
}

QList<int> CodesOf(const QString& text) {
    QList<int> codes;
    for (const QChar character : text) {
        codes.append(CodeOf(character.unicode()));
    }
    return codes;
}

SettingsRecord::PasswordCodes Filled(const QList<int>& head, int pad) {
    SettingsRecord::PasswordCodes codes{};
    codes.fill(qint16(pad));
    for (qsizetype i = 0; i < head.size(); ++i) {
        codes[size_t(i)] = qint16(head[i]);
    }
    return codes;
}

QString Padded(const QString& head, QChar pad) {
    return head + QString(SettingsRecord::PasswordCodeCount - head.size(), pad);
}

}  // namespace

class TestStoredPassword : public QObject {
    Q_OBJECT

  private slots:
    void decode_data();
    void decode();
    void roundTrip_data();
    void roundTrip();
    void encoderRefuses_data();
    void encoderRefuses();
};

void TestStoredPassword::decode_data() {
    QTest::addColumn<QList<int>>("codes0");
    QTest::addColumn<int>("pad0");
    QTest::addColumn<QList<int>>("codes1");
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<QString>("decoded");
    QTest::addColumn<QString>("trimmed");

    const QList<int> abc = CodesOf(QStringLiteral("abc"));
    const QList<int> xyz = CodesOf(QStringLiteral("xyz"));

    QTest::newRow("padding at the end")
        << abc << kSpace << QList<int>() << 0 << true << Padded(QStringLiteral("abc"), u' ')
        << QStringLiteral("abc");
    QTest::newRow("padding at the start")
        << QList<int>(29, kSpace) + abc << kSpace << QList<int>() << 0 << true
        << QString(29, u' ') + QStringLiteral("abc") << QStringLiteral("abc");
    QTest::newRow("inner space kept")
        << CodesOf(QStringLiteral(" 12 34 ")) << kSpace << QList<int>() << 0 << true
        << Padded(QStringLiteral(" 12 34 "), u' ') << QStringLiteral("12 34");
    QTest::newRow("NUL filler kept")
        << abc << kNul << QList<int>() << 0 << true << Padded(QStringLiteral("abc"), QChar(0))
        << Padded(QStringLiteral("abc"), QChar(0));
    QTest::newRow("all spaces") << QList<int>() << kSpace << QList<int>() << 0 << true
                                << QString(32, u' ') << QString();
    // 65.5 -> 66, 64.5 -> 64, 33.5 -> 34, -0.5 -> 0; the padding is 32.5 -> 32.
    QTest::newRow("half way goes to even")
        << QList<int>{CodeOf(u'A') + 1, CodeOf(u'@') + 1, CodeOf(u'!') + 1, kNul + 1}
        << kSpaceByHalf << QList<int>() << 0 << true
        << Padded(QStringLiteral("B@\"") + QChar(0), u' ') << QStringLiteral("B@\"") + QChar(0);
    QTest::newRow("two-byte character through its negative code")
        << QList<int>{CodeOf(0xC4E3) - 2 * 65536} << kSpace << QList<int>() << 0 << true
        << Padded(QStringLiteral("你"), u' ') << QStringLiteral("你");

    QTest::newRow("sum overflows after good codes")
        << abc + QList<int>{31534} << kSpace << QList<int>() << 0 << false << QString()
        << QString();
    QTest::newRow("largest code overflows")
        << QList<int>{32767} << kSpace << QList<int>() << 0 << false << QString() << QString();
    QTest::newRow("0xFF is no character") << QList<int>{CodeOf(0xFF)} << kSpace << QList<int>() << 0
                                          << false << QString() << QString();
    QTest::newRow("lone lead byte 0x81") << QList<int>{CodeOf(0x81)} << kSpace << QList<int>() << 0
                                         << false << QString() << QString();
    QTest::newRow("invalid pair 0xC27F") << QList<int>{CodeOf(0xC27F) - 2 * 65536} << kSpace
                                         << QList<int>() << 0 << false << QString() << QString();
    QTest::newRow("-1.5 rounds to -2, 0xFFFE")
        << QList<int>{kNul - 3} << kSpace << QList<int>() << 0 << false << QString() << QString();

    QTest::newRow("slot 1 decodes the second array")
        << abc << kSpace << xyz << 1 << true << Padded(QStringLiteral("xyz"), u' ')
        << QStringLiteral("xyz");
    QTest::newRow("slot 2 decodes the first array")
        << abc << kSpace << xyz << 2 << true << Padded(QStringLiteral("abc"), u' ')
        << QStringLiteral("abc");
    QTest::newRow("slot 255 decodes the first array")
        << abc << kSpace << xyz << 255 << true << Padded(QStringLiteral("abc"), u' ')
        << QStringLiteral("abc");
    QTest::newRow("broken second array does not matter")
        << abc << kSpace << QList<int>(32, 31534) << 0 << true
        << Padded(QStringLiteral("abc"), u' ') << QStringLiteral("abc");
    QTest::newRow("broken second array, slot 1 fails")
        << abc << kSpace << QList<int>(32, 31534) << 1 << false << QString() << QString();
}

void TestStoredPassword::decode() {
    QFETCH(QList<int>, codes0);
    QFETCH(int, pad0);
    QFETCH(QList<int>, codes1);
    QFETCH(int, slot);
    QFETCH(bool, decodes);
    QFETCH(QString, decoded);
    QFETCH(QString, trimmed);

    SettingsRecord record;
    record.PasswordCodes0 = Filled(codes0, pad0);
    record.PasswordCodes1 = Filled(codes1, kSpace);

    if (!decodes) {
        QString text = QStringLiteral("unchanged");
        QVERIFY_THROWS_EXCEPTION(platform::RuntimeError,
                                 text = DecodeStoredPassword(record, quint8(slot)));
        QCOMPARE(text, QStringLiteral("unchanged"));
        return;
    }
    const QString text = DecodeStoredPassword(record, quint8(slot));
    QCOMPARE(text.size(), SettingsRecord::PasswordCodeCount);
    QCOMPARE(text, decoded);
    QCOMPARE(platform::Trim(text), trimmed);
}

void TestStoredPassword::roundTrip_data() {
    QTest::addColumn<QString>("password");

    QString printable;
    for (char16_t c = 0x21; c < 0x7F; ++c) {
        printable.append(QChar(c));
    }
    QTest::newRow("printable ASCII 1") << printable.sliced(0, 32);
    QTest::newRow("printable ASCII 2") << printable.sliced(32, 32);
    QTest::newRow("printable ASCII 3") << printable.sliced(64);
    QTest::newRow("demo password") << QStringLiteral("123456");
    QTest::newRow("inner spaces") << QStringLiteral("a  b c");
    QTest::newRow("single character") << QStringLiteral("x");
    QTest::newRow("euro sign, one byte above ASCII") << QStringLiteral("€1");
    QTest::newRow("two-byte characters") << QStringLiteral("你翎");
}

void TestStoredPassword::roundTrip() {
    QFETCH(QString, password);

    SettingsRecord record;
    record.PasswordCodes0 = EncodePassword(password);
    const QString decoded = DecodeStoredPassword(record, 0);
    QCOMPARE(decoded, Padded(password, u' '));
    QCOMPARE(platform::Trim(decoded), password);
}

void TestStoredPassword::encoderRefuses_data() {
    QTest::addColumn<QString>("password");

    QTest::newRow("empty") << QString();
    QTest::newRow("leading space") << QStringLiteral(" abc");
    QTest::newRow("trailing space") << QStringLiteral("abc ");
    QTest::newRow("33 characters") << QString(33, u'a');
    QTest::newRow("two-byte character out of reach") << QStringLiteral("ab澄");
    QTest::newRow("outside the basic plane") << QStringLiteral("a\U0001F600");
    QTest::newRow("not in the code page") << QStringLiteral("\u00FF");
}

void TestStoredPassword::encoderRefuses() {
    QFETCH(QString, password);

    QVERIFY_THROWS_EXCEPTION(platform::RuntimeError, EncodePassword(password));
}

QTEST_GUILESS_MAIN(TestStoredPassword)
#include "test_stored_password.moc"
