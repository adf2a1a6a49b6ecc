/*
 * Checks that the embedded subset fonts contain every character the program's interface text uses.
 * initTestCase scans the sources once and fills literals_ and noticeMessage_. It must run before
 * familyCoversText_data, because the rows copy those strings. Each row pairs a font resource with
 * the family, boldness and text it must cover. familyCoversText registers the font, loads its raw
 * bytes, and checks the family, the weight and each character.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRawFont>
#include <QRegularExpression>
#include <QTest>

// The subset fonts compiled into the program must hold every character the
// interface writes; a text changed without rerunning resources/fonts/subset.sh
// shows here instead of as gaps on a machine without CJK fonts.
class TestEmbeddedFonts : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void familyCoversText_data();
    void familyCoversText();

  private:
    // The bodies are joined with nothing between them. A character repeated across literals costs
    // nothing, since Missing reports each character only once.
    QString literals_;  // every string literal of the program's sources
    // The notice message as designed, and as the sources write it.
    QString noticeMessage_ =
        QStringLiteral("无法获得硬件信息，请检查主机连线是否连接。如有问题请登陆澄翎官方网站：");
};

namespace {

// Code points 0x20 through 0x7E, from space to tilde: 95 characters in all.
QString PrintableAscii() {
    QString text;
    for (char c = 0x20; c < 0x7F; ++c)
        text += QLatin1Char(c);
    return text;
}

// Works on UCS-4 code points, so a character outside the Basic Multilingual Plane is checked
// whole, not as two surrogates. Each unsupported character is listed once, in order of first use:
// with 'b' unsupported, "abab" gives "b".
QString Missing(const QRawFont& font, const QString& text) {
    QString missing;
    for (const char32_t c : text.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        if (!font.supportsCharacter(c) && !missing.contains(character))
            missing += character;
    }
    return missing;
}

}  // namespace

void TestEmbeddedFonts::initTestCase() {
    // Same rule as subset.sh: the body of every "..." on one line.
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    QStringList scanned;
    for (const char* folder : {"app", "settings", "platform"}) {
        QDirIterator files(
            QDir(QStringLiteral(CHENGLING_SOURCE_DIR)).filePath(QLatin1String(folder)),
            {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
            QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            scanned += file.fileName();
            const QString text = QString::fromUtf8(file.readAll());
            for (const QRegularExpressionMatch& match : literal.globalMatch(text)) {
                const QString body = match.captured(1);
                literals_ += body;
                // Literals that contain this substring are added to the designed message. The Kai
                // row then also covers however the sources split or word it.
                if (body.contains(QStringLiteral("硬件信息")))
                    noticeMessage_ += body;
            }
        }
    }
    // With no file found, every row would check only ASCII and punctuation and could pass without
    // looking at the interface at all.
    QVERIFY2(!scanned.isEmpty(), "no sources under " CHENGLING_SOURCE_DIR);
}

void TestEmbeddedFonts::familyCoversText_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("text");

    const QString sans = QStringLiteral("Chengling Sans");
    // Punctuation is added on its own, so it is covered even if no literal happens to contain
    // every mark.
    const QString punctuation = QStringLiteral("，。：！？（）“”、；");
    QTest::newRow("sans regular, interface texts")
        << ":/fonts/ChenglingSans-Regular.otf" << sans << false
        << literals_ + PrintableAscii() + punctuation;
    QTest::newRow("sans bold, interface texts") << ":/fonts/ChenglingSans-Bold.otf" << sans << true
                                                << literals_ + PrintableAscii() + punctuation;
    QTest::newRow("kai, notice message")
        << ":/fonts/ChenglingKai.ttf" << QStringLiteral("Chengling Kai") << false
        << noticeMessage_ + PrintableAscii();
    // Only ASCII is required of this face.
    QTest::newRow("song, model names")
        << ":/fonts/ChenglingSong.otf" << QStringLiteral("Chengling Song") << false
        << PrintableAscii();
}

void TestEmbeddedFonts::familyCoversText() {
    QFETCH(QString, file);
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(QString, text);

    // Returns -1 when the resource is missing or not a font.
    const int id = QFontDatabase::addApplicationFont(file);
    QVERIFY2(id >= 0, qPrintable(file));
    // Our own family name only, so it cannot be taken for an installed font.
    QCOMPARE(QFontDatabase::applicationFontFamilies(id), QStringList{family});

    QFile data(file);
    QVERIFY(data.open(QIODevice::ReadOnly));
    const QRawFont font(data.readAll(), 12);
    QVERIFY(font.isValid());
    QCOMPARE(font.familyName(), family);
    // A face that reports Bold or heavier must be the one whose row says bold, and a regular face
    // must report less than Bold.
    QCOMPARE(font.weight() >= QFont::Bold, bold);
    const QString missing = Missing(font, text);
    QVERIFY2(
        missing.isEmpty(),
        qPrintable(
            QStringLiteral("%1 lacks \"%2\"; rerun resources/fonts/subset.sh").arg(file, missing)));
}

QTEST_MAIN(TestEmbeddedFonts)
#include "test_embedded_fonts.moc"
