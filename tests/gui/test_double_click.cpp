#include <QTest>
#include <QWindow>

#include "../support/program_fixture.h"
#include "platform/forms/form.h"

// A double-click on anything that acts does what one click does: the second click of it is a
// double-click, which no handler of the program takes.
class TestDoubleClick : public QObject {
    Q_OBJECT

  private slots:
    void actsAsOneClick_data();
    void actsAsOneClick();
};

void TestDoubleClick::actsAsOneClick_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QPoint>("position");  // in the window's own pixels

    const auto row = [](const char* name, const char* window, QPoint position) {
        QTest::newRow(name) << QString::fromLatin1(window) << position;
    };
    row("互动课堂 (waits, then the notice)", "Form1", {58, 258});
    row("考试编辑", "Form1", {353, 258});
    row("设置查询", "Form1", {451, 258});
    row("最小化", "Form1", {473, 13});
    row("关闭", "Form1", {496, 13});
    row("product page", "Form1", {250, 100});
    row("硬件设置 text", "Form1", kSettingsEntry);
    row("硬件设置 plate", "Form1", {430, 334});
    row("notice 确定", "typech", {172, 162});
    row("notice 确定 plate", "typech", {150, 152});
    row("notice 取消", "typech", {252, 162});
    row("login 确定, refused", "Form2", {200, 122});
    row("login 确定 area", "Form2", {179, 114});
    row("login 取消", "Form2", {290, 122});
    row("login 取消 area", "Form2", {316, 134});
    row("hardware 确定", "typech1", {170, 170});
    row("hardware 确定 plate", "typech1", {144, 160});
    row("hardware 取消", "typech1", {250, 170});
    row("hardware 取消 plate", "typech1", {283, 179});
}

// The same place is clicked once in one program and double-clicked in a fresh one, through the
// window system as a mouse does: both leave the same effects, and there are some.
void TestDoubleClick::actsAsOneClick() {
    QFETCH(QString, window);
    QFETCH(QPoint, position);

    const auto act = [&](bool twice) {
        ProgramFixture program;
        platform::Form* form = program.Show(window);
        if (!form || !QTest::qWaitForWindowExposed(form))
            return QStringList{"no " + window};
        const QStringList before = program.Outcome();
        if (twice)
            QTest::mouseDClick(form->windowHandle(), Qt::LeftButton, {}, position);
        else
            QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, position);
        ProgramFixture::DeleteUnloaded();
        const QStringList after = program.Outcome();
        return after == before ? QStringList{"nothing happened"} : after;
    };

    const QStringList clicked = act(false);
    const QStringList doubleClicked = act(true);
    QCOMPARE(doubleClicked, clicked);
    QVERIFY2(clicked != QStringList{"nothing happened"}, qPrintable(clicked.join(u'\n')));
}

QTEST_MAIN(TestDoubleClick)
#include "test_double_click.moc"
