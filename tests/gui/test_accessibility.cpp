#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMetaEnum>
#include <QTest>
#include <functional>

#include "../support/program_test_case.h"
#include "platform/forms/form.h"

Q_DECLARE_METATYPE(QAccessible::Role)

namespace {

// What reached the handler after the program's: Qt's bridge to the screen reader in the program.
QStringList sent;

void RecordSent(QAccessibleEvent* event) {
    QString text;
    switch (event->type()) {
        case QAccessible::TextInserted:
            text = u'+' + static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
            break;
        case QAccessible::TextRemoved:
            text = u'-' + static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved();
            break;
        case QAccessible::TextUpdated: {
            const auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
            text = QStringLiteral("-%1 +%2").arg(updated->textRemoved(), updated->textInserted());
            break;
        }
        case QAccessible::TextCaretMoved:
            text = QStringLiteral("caret %1")
                       .arg(static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition());
            break;
        default:
            text = QStringLiteral("other");
    }
    sent << text;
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
class TestAccessibility : public ProgramTestCase {
    Q_OBJECT

  private slots:
    // Before any window: the program's handler passes what it lets through on to this one.
    void initTestCase() { QAccessible::installUpdateHandler(&RecordSent); }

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
    void passwordLeavesOnlyAsMasks_data();
    void passwordLeavesOnlyAsMasks();

  private:
    QWidget* ShowWindow(const QString& name) { return program_->Show(name); }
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
        const QStringList before = program_->Outcome();
        auto* widget = form->findChild<QWidget*>(control);
        if (!widget)
            return QStringList{"no " + control};
        if (mouse) {
            QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        } else {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        const QStringList after = program_->Outcome();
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

    QTest::newRow("main window") << "Form1"
                                 << "澄翎互动教学反馈系统" << QAccessible::Window;
    QTest::newRow("notice") << "typech"
                            << "软件提示" << QAccessible::AlertMessage;
    QTest::newRow("login") << "Form2"
                           << "查询设置登录" << QAccessible::Dialog;
    QTest::newRow("hardware settings") << "typech1"
                                       << "硬件设置" << QAccessible::Dialog;
}

// Window lists and screen readers name each window by the title painted on it, also while
// it is minimised, and tell a window from a dialog and the notice, an alert, whose message
// they read from its text (eachFunctionOnce): a description would have them read it twice.
void TestAccessibility::windowsAreNamed() {
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);

    QWidget* form = ShowWindow(window);
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), name);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(form);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Description), QString());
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

void TestAccessibility::passwordLeavesOnlyAsMasks_data() {
    QTest::addColumn<bool>("password");
    QTest::addColumn<QString>("change");  // as the box's text control tells it
    QTest::addColumn<QString>("told");    // what goes on to the screen reader

    QTest::newRow("typed") << true << "+s3cr"
                           << "+****";
    QTest::newRow("pasted, Chinese") << true << "+密码12"
                                     << "+****";
    QTest::newRow("deleted") << true << "-cr"
                             << "-**";
    QTest::newRow("replaced") << true << "-s3 +密码1"
                              << "-** +***";
    QTest::newRow("caret moved") << true << "caret 3"
                                 << "caret 3";
    QTest::newRow("plain box, typed") << false << "+abc"
                                      << "+abc";
    QTest::newRow("plain box, replaced") << false << "-ab +cd"
                                         << "-ab +cd";
}

// Each character typed into the password box is told to screen readers as the box shows it, a
// mask; its accessible text gives nothing away either. Other boxes are told as they are.
void TestAccessibility::passwordLeavesOnlyAsMasks() {
    QFETCH(bool, password);
    QFETCH(QString, change);
    QFETCH(QString, told);

    QWidget* login = ShowWindow(QStringLiteral("Form2"));
    QVERIFY(login);
    auto* secret = login->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
    QVERIFY(secret);
    QLineEdit plain;
    QLineEdit* box = password ? secret : &plain;
    box->setText(QStringLiteral("s3cret"));

    // Qt hands each change to the installed handler when a screen reader listens; the test
    // hands it the change as the box would.
    const QAccessible::UpdateHandler handler = QAccessible::installUpdateHandler(nullptr);
    QAccessible::installUpdateHandler(handler);
    QVERIFY(handler != &RecordSent);
    sent.clear();
    if (change.startsWith(u'+')) {
        QAccessibleTextInsertEvent event(box, 2, change.mid(1));
        handler(&event);
    } else if (change.startsWith(QLatin1String("caret"))) {
        QAccessibleTextCursorEvent event(box, change.sliced(6).toInt());
        handler(&event);
    } else if (change.contains(u'+')) {
        const QStringList parts = change.split(u' ');
        QAccessibleTextUpdateEvent event(box, 0, parts[0].mid(1), parts[1].mid(1));
        handler(&event);
    } else {
        QAccessibleTextRemoveEvent event(box, 2, change.mid(1));
        handler(&event);
    }
    QCOMPARE(sent, QStringList{told});

    if (password) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(secret);
        QVERIFY(accessible->state().passwordEdit);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("密码"));
        QVERIFY(!accessible->text(QAccessible::Value).contains(u's'));
        QAccessibleTextInterface* text = accessible->textInterface();
        QVERIFY(text);
        QCOMPARE(text->text(0, text->characterCount()), QString());
    }
}

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
