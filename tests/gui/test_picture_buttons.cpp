#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "../support/program_test_case.h"
#include "app/main_window_design.h"
#include "app/notice_window.h"
#include "platform/controls/picture_button.h"
#include "platform/forms/form.h"
#include "platform/look/pictures.h"

using platform::PictureButton;
using platform::PictureButtonDesign;

namespace {

QImage Rgb(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage Shown(PictureButton* button) {
    return Rgb(button->grab().toImage());
}

QImage Art(const char* name) {
    return Rgb(platform::Picture(name, 1).toImage());
}

constexpr PictureButtonDesign kSmallButton{._extentx = 556,
                                           ._extenty = 556,
                                           .picturea = "command_mix_a",
                                           .capleft = 105,
                                           .captop = 52,
                                           .pictrueb = "command_mix_b",
                                           .backcolor = 0x8000000B,
                                           .backs = 0x80000008,
                                           .font = {.face = {"宋体", 10.5, 400, 134}}};

}  // namespace

// The picture-button control on its own, and the seven buttons of the main window with their
// handlers.
class TestPictureButtons : public ProgramTestCase {
    Q_OBJECT

  private slots:
    void showsItsPicturesAndNoEmptyCaption_data();
    void showsItsPicturesAndNoEmptyCaption();
    void reportsClicks_data();
    void reportsClicks();
    void showsFocusCueOnlyAfterKeyboard();

    void buttonsStandWhereDesigned_data();
    void buttonsStandWhereDesigned();
    void ownPropertiesAgreeWithPlacementAndArt_data();
    void ownPropertiesAgreeWithPlacementAndArt();

    void functionButtonsShowTheNotice_data();
    void functionButtonsShowTheNotice();
    void noticeIsReusedWhileOpenAndFreshAfterClosing();
    void minimiseLeavesTheNoticeAlone();
    void closeEndsTheProgramWithTheLastWindow_data();
    void closeEndsTheProgramWithTheLastWindow();

  private:
    QWidget* ShowMainWindow() { return program_->Show(QStringLiteral("Form1")); }
    // Records in the runtime's log when a notice window is created.
    void RecordNoticeCreation() {
        program_->forms.Register(QStringLiteral("typech"), [this] {
            program_->runtime.log.append(QStringLiteral("Create typech"));
            return new typech;
        });
    }
    QWidget* Notice() const { return program_->forms.Loaded(QStringLiteral("typech")); }
    void ClickButton(QWidget* form1, const char* name) {
        auto* button = form1->findChild<PictureButton*>(QLatin1String(name));
        QVERIFY(button);
        ClickAt(form1, button->geometry().center());
    }
};

void TestPictureButtons::showsItsPicturesAndNoEmptyCaption_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("onlyThePicture");

    QTest::newRow("resting") << "" << false << "command_mix_a" << true;
    QTest::newRow("mouse over") << "" << true << "command_mix_b" << true;
    QTest::newRow("with a caption") << "关" << false << "command_mix_a" << false;
}

void TestPictureButtons::showsItsPicturesAndNoEmptyCaption() {
    QFETCH(QString, caption);
    QFETCH(bool, hovered);
    QFETCH(QString, picture);
    QFETCH(bool, onlyThePicture);

    const QByteArray captionText = caption.toUtf8();
    PictureButtonDesign design = kSmallButton;
    design.caption = captionText.constData();
    QWidget window;
    window.resize(60, 60);
    auto* button = new PictureButton(&window, design);
    button->setGeometry(10, 10, 21, 21);
    window.show();

    if (hovered) {
        QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
        QApplication::sendEvent(button, &enter);
    }
    const QImage expected = Art(picture.toLatin1().constData());
    QCOMPARE(expected.size(), QSize(21, 21));
    QCOMPARE(Shown(button) == expected, onlyThePicture);

    if (hovered) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        QCOMPARE(Shown(button), Art(kSmallButton.picturea));
    }
}

void TestPictureButtons::reportsClicks_data() {
    QTest::addColumn<QTestEventList>("events");
    QTest::addColumn<int>("clicks");

    const QPoint inside(10, 10);
    const QPoint outside(30, 10);
    QTestEventList click;
    click.addMouseClick(Qt::LeftButton, {}, inside);
    QTest::newRow("press and release inside") << click << 1;

    QTestEventList dragOut;
    dragOut.addMousePress(Qt::LeftButton, {}, inside);
    dragOut.addMouseRelease(Qt::LeftButton, {}, outside);
    QTest::newRow("released outside") << dragOut << 0;

    QTestEventList right;
    right.addMouseClick(Qt::RightButton, {}, inside);
    QTest::newRow("right button") << right << 0;

    // As the window system delivers a double-click: the second press comes as the double-click.
    QTestEventList doubleClick;
    doubleClick.addMouseClick(Qt::LeftButton, {}, inside);
    doubleClick.addMouseDClick(Qt::LeftButton, {}, inside);
    doubleClick.addMouseRelease(Qt::LeftButton, {}, inside);
    QTest::newRow("double-click") << doubleClick << 1;

    QTestEventList space;
    space.addKeyClick(Qt::Key_Space);
    QTest::newRow("Space") << space << 1;

    QTestEventList enter;
    enter.addKeyClick(Qt::Key_Return);
    QTest::newRow("Enter") << enter << 1;

    QTestEventList keypadEnter;
    keypadEnter.addKeyClick(Qt::Key_Enter, Qt::KeypadModifier);
    QTest::newRow("keypad Enter") << keypadEnter << 1;

    QTestEventList twice;
    twice.addKeyClick(Qt::Key_Return);
    twice.addKeyClick(Qt::Key_Space);
    QTest::newRow("Enter then Space") << twice << 2;

    QTestEventList others;
    others.addKeyClick(Qt::Key_Escape);
    others.addKeyClick(Qt::Key_A);
    others.addKeyClick(Qt::Key_Return, Qt::ControlModifier);
    QTest::newRow("other keys") << others << 0;
}

void TestPictureButtons::reportsClicks() {
    QFETCH(QTestEventList, events);
    QFETCH(int, clicks);

    QWidget window;
    window.resize(60, 60);
    auto* button = new PictureButton(&window, kSmallButton);
    button->setGeometry(10, 10, 21, 21);
    window.show();
    QSignalSpy spy(button, &PictureButton::Click);

    events.simulate(button);
    QCOMPARE(spy.size(), clicks);
}

void TestPictureButtons::showsFocusCueOnlyAfterKeyboard() {
    QWidget* form1 = ShowMainWindow();
    form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form1));
    auto* edit = form1->findChild<PictureButton*>(QStringLiteral("command_EDIT"));
    auto* set = form1->findChild<PictureButton*>(QStringLiteral("command_SET"));
    QVERIFY(edit && set);

    edit->setFocus();
    QVERIFY(edit->hasFocus());
    QCOMPARE(Shown(edit), Art("command_edit_a"));

    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(set->hasFocus());
    QVERIFY(Shown(set) != Art("command_set_a"));
    QCOMPARE(Shown(edit), Art("command_edit_a"));
}

void TestPictureButtons::buttonsStandWhereDesigned_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("pixels");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("accessibleName");

    QTest::newRow("IRS") << "command_IRS" << QRect(14, 213, 89, 90) << "Interactive response"
                         << "互动课堂";
    QTest::newRow("FREE") << "command_FREE" << QRect(112, 213, 89, 90) << "Free response"
                          << "自由问答";
    QTest::newRow("EXAM") << "command_EXAM" << QRect(210, 213, 89, 90) << "Standardized test"
                          << "标准考试";
    QTest::newRow("EDIT") << "command_EDIT" << QRect(309, 213, 89, 90) << ""
                          << "考试编辑";
    QTest::newRow("SET") << "command_SET" << QRect(407, 213, 89, 90) << "Setting & checking"
                         << "设置查询";
    QTest::newRow("mix") << "command_mix" << QRect(463, 3, 21, 21) << ""
                         << "最小化";
    QTest::newRow("close") << "command_close" << QRect(486, 3, 21, 21) << ""
                           << "关闭";
}

void TestPictureButtons::buttonsStandWhereDesigned() {
    QFETCH(QString, name);
    QFETCH(QRect, pixels);
    QFETCH(QString, toolTip);
    QFETCH(QString, accessibleName);

    QWidget* form1 = ShowMainWindow();
    auto* button = form1->findChild<PictureButton*>(name);
    QVERIFY(button);
    QCOMPARE(button->geometry(), pixels);
    QVERIFY(button->isVisible());
    QVERIFY(button->isEnabled());
    QCOMPARE(button->toolTip(), toolTip);
    QCOMPARE(form1->childAt(pixels.center()), button);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::Button);
    QCOMPARE(accessible->text(QAccessible::Name), accessibleName);
}

void TestPictureButtons::ownPropertiesAgreeWithPlacementAndArt_data() {
    QTest::addColumn<int>("row");

    const auto controls = Form1Design().controls;
    for (std::size_t row = 0; row < controls.size(); ++row) {
        if (controls[row].kind == platform::ControlKind::PictureButton)
            QTest::newRow(controls[row].name) << static_cast<int>(row);
    }
}

// The stored extents are the placement in HIMETRIC, and each picture covers its button.
void TestPictureButtons::ownPropertiesAgreeWithPlacementAndArt() {
    QFETCH(int, row);

    const platform::ControlDesign& control = Form1Design().controls[row];
    QVERIFY(control.button);
    const PictureButtonDesign& design = *control.button;
    const auto himetric = [](int twips) { return qRound(twips * 2540.0 / 1440.0); };
    QCOMPARE(design._extentx, himetric(control.rect.width));
    QCOMPARE(design._extenty, himetric(control.rect.height));
    QCOMPARE(QByteArray(design.caption), QByteArray());
    const QSize size(platform::Pixels(control.rect.width), platform::Pixels(control.rect.height));
    for (const char* picture : {design.picturea, design.pictrueb}) {
        QVERIFY(picture);
        QCOMPARE(platform::Picture(picture, 1).size(), size);
        QCOMPARE(platform::Picture(picture, 2).deviceIndependentSize(), QSizeF(size));
    }
}

void TestPictureButtons::functionButtonsShowTheNotice_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("log");

    const QStringList afterWait{"MousePointer 11", "Sleep 2000", "MousePointer 0", "Create typech"};
    QTest::newRow("IRS") << "command_IRS" << afterWait;
    QTest::newRow("FREE") << "command_FREE" << afterWait;
    QTest::newRow("EXAM") << "command_EXAM" << afterWait;
    QTest::newRow("EDIT") << "command_EDIT" << afterWait;
    QTest::newRow("SET at once") << "command_SET" << QStringList{"Create typech"};
}

void TestPictureButtons::functionButtonsShowTheNotice() {
    QFETCH(QString, name);
    QFETCH(QStringList, log);

    RecordNoticeCreation();
    QWidget* form1 = ShowMainWindow();
    ClickButton(form1, name.toLatin1().constData());
    QCOMPARE(program_->runtime.log, log);
    QVERIFY(Notice());
    QVERIFY(Notice()->isVisible());
    QVERIFY(form1->isVisible());
    QVERIFY(!form1->isMinimized());
}

void TestPictureButtons::noticeIsReusedWhileOpenAndFreshAfterClosing() {
    RecordNoticeCreation();
    QWidget* form1 = ShowMainWindow();
    ClickButton(form1, "command_EXAM");
    QPointer<QWidget> first = Notice();
    QVERIFY(first);
    const QPoint centred = first->pos();
    first->move(centred + QPoint(40, 30));

    ClickButton(form1, "command_FREE");
    ClickButton(form1, "command_SET");
    QCOMPARE(Notice(), first.data());
    QCOMPARE(first->pos(), centred + QPoint(40, 30));
    QCOMPARE(program_->runtime.log.count(QStringLiteral("Create typech")), 1);
    QCOMPARE(program_->runtime.log.count(QStringLiteral("Sleep 2000")), 2);

    ClickAt(first, QPoint(252, 162));  // 取消
    ProgramFixture::DeleteUnloaded();
    QVERIFY(!first);
    QVERIFY(!Notice());

    ClickButton(form1, "command_IRS");
    QVERIFY(Notice());
    QVERIFY(Notice()->isVisible());
    QCOMPARE(Notice()->pos(), centred);
    QCOMPARE(Notice()->geometry().center(), Notice()->screen()->availableGeometry().center());
    QCOMPARE(program_->runtime.log.count(QStringLiteral("Create typech")), 2);
    QCOMPARE(program_->runtime.programEnds, 0);
}

void TestPictureButtons::minimiseLeavesTheNoticeAlone() {
    QWidget* form1 = ShowMainWindow();
    ClickButton(form1, "command_SET");
    ClickButton(form1, "command_mix");
    QVERIFY(form1->isMinimized());
    QVERIFY(Notice()->isVisible());
    QVERIFY(!Notice()->isMinimized());

    ClickAt(Notice(), QPoint(252, 162));  // 取消
    QVERIFY(form1->isMinimized());
    QCOMPARE(program_->runtime.programEnds, 0);
}

void TestPictureButtons::closeEndsTheProgramWithTheLastWindow_data() {
    QTest::addColumn<bool>("noticeOpen");

    QTest::newRow("notice open") << true;
    QTest::newRow("alone") << false;
}

void TestPictureButtons::closeEndsTheProgramWithTheLastWindow() {
    QFETCH(bool, noticeOpen);

    QWidget* form1 = ShowMainWindow();
    if (noticeOpen)
        ClickButton(form1, "command_SET");
    QPointer<QWidget> notice = Notice();
    ClickButton(form1, "command_close");
    QVERIFY(!program_->forms.Loaded(QStringLiteral("Form1")));
    QVERIFY(!form1->isVisible());
    QCOMPARE(program_->runtime.programEnds, noticeOpen ? 0 : 1);
    if (!noticeOpen)
        return;

    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    ClickAt(notice, QPoint(172, 162));  // 确定 keeps the notice and the program
    QCOMPARE(program_->runtime.programEnds, 0);
    ClickAt(notice, QPoint(252, 162));  // 取消
    QCOMPARE(program_->runtime.programEnds, 1);
}

QTEST_MAIN(TestPictureButtons)
#include "test_picture_buttons.moc"
