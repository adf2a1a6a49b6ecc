// Where a message box breaks its lines: never inside a Chinese word or a Latin one, a path kept
// whole or broken after its separators.

#include <QTest>

#include "platform/core/message_lines.h"

namespace {

// A stand-in for the font: a Chinese character is two units wide, any other one unit.
int Units(const QString& text) {
    int units = 0;
    for (const QChar c : text)
        units += c.unicode() >= 0x2E80 ? 2 : 1;
    return units;
}

}  // namespace

class TestMessageLines : public QObject {
    Q_OBJECT

  private slots:
    void breaks_data();
    void breaks();
};

void TestMessageLines::breaks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxWidth");
    QTest::addColumn<QStringList>("lines");

    const QString missing =
        QStringLiteral("无法读取设置文件 /opt/chengling/sys/vorn09：文件不存在。");
    QTest::newRow("fits on one line")
        << QStringLiteral("型号设置成功") << 40 << QStringList{QStringLiteral("型号设置成功")};
    QTest::newRow("own line breaks kept")
        << QStringLiteral("文件不存在。\n只能使用主密码登录。") << 80
        << QStringList{QStringLiteral("文件不存在。"), QStringLiteral("只能使用主密码登录。")};
    // 50 units reach into 文件不; a break between characters would leave "文件不" on the first
    // line.
    QTest::newRow("clause after a path stays whole")
        << missing << 50
        << QStringList{QStringLiteral("无法读取设置文件 /opt/chengling/sys/vorn09："),
                       QStringLiteral("文件不存在。")};
    QTest::newRow("path on a line of its own")
        << missing << 34
        << QStringList{QStringLiteral("无法读取设置文件"),
                       QStringLiteral("/opt/chengling/sys/vorn09："),
                       QStringLiteral("文件不存在。")};
    QTest::newRow("long path broken after its separators")
        << missing << 18
        << QStringList{QStringLiteral("无法读取设置文件"), QStringLiteral("/opt/chengling/"),
                       QStringLiteral("sys/vorn09："), QStringLiteral("文件不存在。")};
    QTest::newRow("Windows path broken after its separators")
        << QStringLiteral("无法读取设置文件 C:\\Program Files\\Chengling\\sys\\vorn09。") << 20
        << QStringList{QStringLiteral("无法读取设置文件"), QStringLiteral("C:\\Program"),
                       QStringLiteral("Files\\Chengling\\sys\\"), QStringLiteral("vorn09。")};
    QTest::newRow("hyphenated word stays whole")
        << QStringLiteral("无法启动浏览器打开 http://www.chengling.com.cn：找不到 xdg-open。") << 52
        << QStringList{QStringLiteral("无法启动浏览器打开 http://www.chengling.com.cn："),
                       QStringLiteral("找不到 xdg-open。")};
    QTest::newRow("address broken after its separators, never inside a word")
        << QStringLiteral("打开 http://www.chengling.com.cn/rov-k80.html 失败") << 30
        << QStringList{QStringLiteral("打开"), QStringLiteral("http://www.chengling.com.cn/"),
                       QStringLiteral("rov-k80.html 失败")};
    QTest::newRow("clause too long for any line cut between characters, no mark first")
        << QStringLiteral("无法获得硬件信息请检查主机连线。") << 10
        << QStringList{QStringLiteral("无法获得硬"), QStringLiteral("件信息请检"),
                       QStringLiteral("查主机连"), QStringLiteral("线。")};
}

void TestMessageLines::breaks() {
    QFETCH(QString, text);
    QFETCH(int, maxWidth);
    QFETCH(QStringList, lines);

    QCOMPARE(platform::BreakMessageLines(text, Units, maxWidth), lines);
}

QTEST_GUILESS_MAIN(TestMessageLines)
#include "test_message_lines.moc"
