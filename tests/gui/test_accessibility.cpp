#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QMetaEnum>
#include <QTest>
#include <functional>

#include "../support/program_fixture.h"
#include "platform/forms/form.h"

Q_DECLARE_METATYPE(QAccessible::Role)

namespace {

const QStringList kWindows{"Form1", "typech", "Form2", "typech1"};

// What a user action left behind: the outside effects asked for, and the windows loaded.
QStringList Outcome(const ProgramFixture& program) {
    QStringList outcome = program.runtime.log;
    // Messages show the folder as the system writes paths.
    outcome.replaceInStrings(QDir::toNativeSeparators(program.appFolder.path()),
                             QStringLiteral("<program folder>"));
    for (const QString& name : kWindows) {
        if (const QWidget* window = program.forms.Loaded(name))
            outcome << name + (window->isMinimized() ? QStringLiteral(" minimised") : QString());
    }
    return outcome;
}

QString Action(QAccessible::Role role) {
    switch (role) {
        case QAccessible::Button:
            return QAccessibleActionInterface::pressAction();
        case QAccessible::RadioButton:
            return QAccessibleActionInterface::toggleAction();
        default:
            return {};
    }
}

}  // namespace

// What screen readers and keyboard users meet: every clickable control has a Chinese name and
// a role, a press through accessibility acts as a mouse click, and Tab stops only where designed.
class TestAccessibility : public QObject {
    Q_OBJECT

  private slots:
    void init() { program_ = std::make_unique<ProgramFixture>(); }
    void cleanup() { program_.reset(); }

    void controlsAreNamed_data();
    void controlsAreNamed();
    void pressActsAsAClick_data();
    void pressActsAsAClick();
    void tabStopsWhereDesigned_data();
    void tabStopsWhereDesigned();
    void windowsAreNamed_data();
    void windowsAreNamed();
    void eachFunctionOnce_data();
    void eachFunctionOnce();

  private:
    QWidget* ShowWindow(const QString& name) { return program_->Show(name); }

    std::unique_ptr<ProgramFixture> program_;
};

void TestAccessibility::controlsAreNamed_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("action");  // what a screen reader offers to do with it

    const auto row = [](const char* window, const char* control, const char* name,
                        QAccessible::Role role) {
        QTest::addRow("%s %s", window, control)
            << QString::fromLatin1(window) << QString::fromLatin1(control)
            << QString::fromUtf8(name) << role << Action(role);
    };
    row("Form1", "command_IRS", "互动课堂", QAccessible::Button);
    row("Form1", "command_SET", "设置查询", QAccessible::Button);
    row("Form1", "command_mix", "最小化", QAccessible::Button);
    row("Form1", "command_close", "关闭", QAccessible::Button);
    row("Form1", "Image1", "硬件设置", QAccessible::Button);
    row("Form1", "Label_url", "产品主页", QAccessible::Button);
    // The version line only shows text: a screen reader reads it, never presses.
    row("Form1", "Label6", "版本号：V 5.01", QAccessible::StaticText);
    row("typech", "Image1", "确定", QAccessible::Button);
    row("typech", "Image2", "取消", QAccessible::Button);
    row("Form2", "txtPassword", "密码", QAccessible::EditableText);
    row("Form2", "Image1", "确定", QAccessible::Button);
    row("Form2", "Image2", "取消", QAccessible::Button);
    row("typech1", "Frame1", "硬件型号", QAccessible::Grouping);
    row("typech1", "Option1", "ROV-K80", QAccessible::RadioButton);
    row("typech1", "Option4", "ROV-K71", QAccessible::RadioButton);
    row("typech1", "Image1", "确定", QAccessible::Button);
    row("typech1", "Image2", "取消", QAccessible::Button);
}

void TestAccessibility::controlsAreNamed() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, action);

    QWidget* form = ShowWindow(window);
    QVERIFY(form);
    auto* widget = form->findChild<QWidget*>(control);
    QVERIFY(widget);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QVERIFY(!accessible->state().invisible);

    // Screen readers walk the tree from the window: the control is reached from it.
    QAccessibleInterface* node = accessible;
    while (node->object() != form) {
        QAccessibleInterface* parent = node->parent();
        QVERIFY(parent);
        QVERIFY(parent->indexOfChild(node) >= 0);
        node = parent;
    }

    QAccessibleActionInterface* actions = accessible->actionInterface();
    const QStringList offered = actions ? actions->actionNames() : QStringList();
    QCOMPARE(offered.contains(action), !action.isEmpty());
}

void TestAccessibility::pressActsAsAClick_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");

    const auto row = [](const char* window, const char* control) {
        QTest::addRow("%s %s", window, control)
            << QString::fromLatin1(window) << QString::fromLatin1(control);
    };
    row("Form1", "Image1");
    row("Form1", "Label_url");
    row("typech", "Image1");
    row("typech", "Image2");
    row("Form2", "Image1");
    row("Form2", "Image2");
    row("typech1", "Image1");
    row("typech1", "Image2");
}

// The same control is clicked with the mouse in one program and pressed through
// accessibility in a fresh one; both leave the same effects, and there are some.
void TestAccessibility::pressActsAsAClick() {
    QFETCH(QString, window);
    QFETCH(QString, control);

    const auto act = [&](bool mouse) {
        program_ = std::make_unique<ProgramFixture>();
        QWidget* form = ShowWindow(window);
        const QStringList before = Outcome(*program_);
        auto* widget = form->findChild<QWidget*>(control);
        if (!widget)
            return QStringList{"no " + control};
        if (mouse) {
            QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        } else {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        const QStringList after = Outcome(*program_);
        return after == before ? QStringList{"nothing happened"} : after;
    };

    const QStringList clicked = act(true);
    const QStringList pressed = act(false);
    QCOMPARE(pressed, clicked);
    QVERIFY2(clicked != QStringList{"nothing happened"}, qPrintable(control));
}

void TestAccessibility::tabStopsWhereDesigned_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("stops");

    // The plates take the tab indices of the captions drawn on them.
    QTest::newRow("main window") << "Form1"
                                 << QStringList{"command_IRS",   "command_FREE", "command_EXAM",
                                                "command_EDIT",  "command_SET",  "command_mix",
                                                "command_close", "Image1",       "Label_url"};
    QTest::newRow("notice") << "typech" << QStringList{"Image1", "Image2"};
    QTest::newRow("login") << "Form2" << QStringList{"txtPassword", "Image1", "Image2"};
    // The four options are one stop, at the chosen one; the arrow keys move the choice.
    QTest::newRow("hardware settings") << "typech1" << QStringList{"Option1", "Image1", "Image2"};
}

// Tab pressed from the first stop visits the stops in the designed order and comes back; the
// labels and plates in between never take the focus.
void TestAccessibility::tabStopsWhereDesigned() {
    QFETCH(QString, window);
    QFETCH(QStringList, stops);

    QWidget* form = ShowWindow(window);
    QVERIFY(form);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    auto* first = form->findChild<QWidget*>(stops.first());
    QVERIFY(first);
    first->setFocus(Qt::TabFocusReason);

    QStringList visited;
    for (qsizetype i = 0; i <= stops.size(); ++i) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        visited << focus->objectName();
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QCOMPARE(visited, stops + QStringList{stops.first()});
}

void TestAccessibility::windowsAreNamed_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("description");

    QTest::newRow("main window") << "Form1"
                                 << "澄翎互动教学反馈系统" << QAccessible::Window << "";
    QTest::newRow("notice") << "typech"
                            << "软件提示" << QAccessible::AlertMessage
                            << "无法获得硬件信息，请检查主机连线是否连接。如有问题请登陆澄翎官方"
                               "网站：WWW.CHENGLING.COM.CN";
    QTest::newRow("login") << "Form2"
                           << "查询设置登录" << QAccessible::Dialog << "";
    QTest::newRow("hardware settings") << "typech1"
                                       << "硬件设置" << QAccessible::Dialog << "";
}

// Window lists and screen readers name each window by the title painted on it, also while
// it is minimised, and tell a window from a dialog and the notice, which reads out its message.
void TestAccessibility::windowsAreNamed() {
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, description);

    QWidget* form = ShowWindow(window);
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), name);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(form);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Description), description);
    form->showMinimized();
    QCOMPARE(accessible->text(QAccessible::Name), name);
}

void TestAccessibility::eachFunctionOnce_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("held");  // role and name of each thing, in any order

    QTest::newRow("main window") << "Form1"
                                 << QStringList{"Button 互动课堂", "Button 自由问答",
                                                "Button 标准考试", "Button 考试编辑",
                                                "Button 设置查询", "Button 最小化",
                                                "Button 关闭",     "Button 硬件设置",
                                                "Button 产品主页", "StaticText 版本号：V 5.01"};
    QTest::newRow("notice") << "typech"
                            << QStringList{"Button 确定", "Button 取消",
                                           "StaticText 无法获得硬件信息，请检查主机连线是否连接。"
                                           "如有问题请登陆澄翎官方网站：WWW.CHENGLING.COM.CN"};
    QTest::newRow("login") << "Form2"
                           << QStringList{"EditableText 密码", "Button 确定", "Button 取消"};
    QTest::newRow("hardware settings")
        << "typech1"
        << QStringList{"Grouping 硬件型号",   "RadioButton ROV-K80", "RadioButton ROV-K81",
                       "RadioButton ROV-K70", "RadioButton ROV-K71", "Button 确定",
                       "Button 取消"};
}

// What a screen reader meets walking a window: each function once, as one control with one
// name; no caption beside the control it names, no window title twice.
void TestAccessibility::eachFunctionOnce() {
    QFETCH(QString, window);
    QFETCH(QStringList, held);

    QWidget* form = ShowWindow(window);
    QVERIFY(form);
    QStringList met;
    const std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            QVERIFY(child);
            const char* role = QMetaEnum::fromType<QAccessible::Role>().valueToKey(child->role());
            met << QLatin1String(role) + u' ' + child->text(QAccessible::Name);
            walk(child);
        }
    };
    walk(QAccessible::queryAccessibleInterface(form));
    met.sort();
    held.sort();
    QCOMPARE(met, held);
}

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
