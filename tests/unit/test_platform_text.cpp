// Chr in code page 936 and Trim, the two text operations the stored password relies on.

#include "platform/core/codepage936.h"
#include "platform/core/runtime_error.h"
#include "platform/core/vb_text.h"

#include <QTest>

class TestPlatformText : public QObject {
    Q_OBJECT

  private slots:
    void chr_data();
    void chr();
    void trim_data();
    void trim();
};

void TestPlatformText::chr_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("expected");

    QTest::newRow("ASCII letter") << 65 << true << QStringLiteral("A");
    QTest::newRow("NUL is a character") << 0 << true << QString(QChar(0));
    QTest::newRow("DEL, last ASCII") << 127 << true << QString(QChar(127));
    QTest::newRow("0x80 is the euro sign") << 0x80 << true << QStringLiteral("€");
    QTest::newRow("two bytes, high first") << 0xB0A1 << true << QStringLiteral("啊");
    QTest::newRow("negative taken modulo 65536") << 0xB0A1 - 65536 << true << QStringLiteral("啊");
    QTest::newRow("upper end of the range") << 0xC4E3 << true << QStringLiteral("你");
    QTest::newRow("0xFF is no character") << 0xFF << false << QString();
    QTest::newRow("lone lead byte") << 0x81 << false << QString();
    QTest::newRow("invalid trail byte") << 0x81FF << false << QString();
    QTest::newRow("0xFFFE as -2") << -2 << false << QString();
    QTest::newRow("above 65535") << 65536 << false << QString();
    QTest::newRow("below -32768") << -32769 << false << QString();
}

void TestPlatformText::chr() {
    QFETCH(int, code);
    QFETCH(bool, valid);
    QFETCH(QString, expected);

    if (valid) {
        QCOMPARE(platform::Chr(code), expected);
    } else {
        QVERIFY_THROWS_EXCEPTION(platform::RuntimeError, platform::Chr(code));
    }
}

void TestPlatformText::trim_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("both ends") << QStringLiteral("  12 34  ") << QStringLiteral("12 34");
    QTest::newRow("only spaces") << QStringLiteral("    ") << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("tabs stay") << QStringLiteral("\tab\t") << QStringLiteral("\tab\t");
    QTest::newRow("NUL stays") << QStringLiteral("ab\0\0 ") << QStringLiteral("ab\0\0");
    QTest::newRow("ideographic space stays")
        << QStringLiteral("\u3000ab \u3000") << QStringLiteral("\u3000ab \u3000");
}

void TestPlatformText::trim() {
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QCOMPARE(platform::Trim(text), expected);
}

QTEST_GUILESS_MAIN(TestPlatformText)
#include "test_platform_text.moc"
