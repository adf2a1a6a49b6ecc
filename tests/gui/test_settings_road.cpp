/*
 * Drives the main window's settings entry through the login window (Form2) to the hardware
 * settings window (typech1) by clicking fixed points of each window's own pixels and sending key
 * events, then checks the forms still loaded and what the fake runtime recorded: message boxes,
 * its log and program ends. init builds a fresh ProgramFixture with Form1 shown for every test,
 * and cleanup destroys it before it releases any read still held at the stalled-storage gate. The
 * helpers chain together: UseSettingsEntry restores Form1 and clicks the entry, TypeAndConfirm
 * fills and confirms the login, and OpenHardwareSettings does both with the master password. Tests
 * that need a stored password or settings bytes write them before using the entry, because
 * refusals are already recorded when the entry is clicked.
 */
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSemaphore>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>

#include "../support/program_fixture.h"
#include "../support/scratch_settings.h"
#include "platform/forms/form.h"
#include "platform/look/fonts.h"
#include "settings/hardware_window.h"
#include "settings/master_password.h"
#include "settings/password_encoder.h"
#include "settings/settings_file_writer.h"

namespace {

// Points of the windows' own pixels: a caption, and the rim of the click area around it.
constexpr QPoint kLoginConfirmCaption{200, 122};
// Each rim point lies inside its click area but outside its caption. The confirm area is
// QRect(176, 112, 65, 25), covering x 176..240 and y 112..136, so (179, 114) is inside it, while
// the caption Label1 starts at x 194.
constexpr QPoint kLoginConfirmRim{179, 114};
constexpr QPoint kLoginCancelCaption{290, 122};
// The cancel area Image2 covers x 256..320 and y 112..136, and its caption Label2 covers x
// 274..314 and y 116..132, so (316, 134) is in the area but below and right of the caption.
constexpr QPoint kLoginCancelRim{316, 134};
// The same caption and rim pairing, in the hardware settings window's pixels.
constexpr QPoint kSettingsConfirmCaption{170, 170};
constexpr QPoint kSettingsConfirmRim{144, 160};
constexpr QPoint kSettingsCancelCaption{250, 170};
constexpr QPoint kSettingsCancelRim{283, 179};

// This is a point inside option `index`. hardwareWindowLook checks that option i fills QRect(96,
// 48 + 24 * i, 137, 25), so for index 2 the point (110, 108) sits within x 96..232 and y 96..120.
// That test also checks childAt on these points.
QPoint OptionAt(int index) {
    return {110, 60 + 24 * index};
}

}  // namespace

// The settings road: the main window's "硬件设置" entry, the login and the hardware settings.
class TestSettingsRoad : public QObject {
    Q_OBJECT

  private slots:
    // This runs once before all tests, so the embedded fonts are registered before any fixture
    // window is built.
    void initTestCase() { platform::RegisterEmbeddedFonts(); }
    void init();
    void cleanup();

    void loginWindowLook_data();
    void loginWindowLook();
    void loginCaptionAndFieldShowWhole();
    void hardwareWindowLook();
    void passwordAcceptedOrRefused_data();
    void passwordAcceptedOrRefused();
    void longEntryIsTakenWhole_data();
    void longEntryIsTakenWhole();
    void enterActsOncePerKeyDown_data();
    void enterActsOncePerKeyDown();
    void unusableFileLeavesOnlyTheMasterPassword_data();
    void unusableFileLeavesOnlyTheMasterPassword();
    void failedReadForgetsTheEarlierPassword();
    void secondUseKeepsTheLoginAndReplacesThePassword();
    void masterSettingIsReadOnTheReadingThread();
    void modelConfirmedThenMainWindowRestored_data();
    void modelConfirmedThenMainWindowRestored();
    void cancelRestoresTheMainWindow_data();
    void cancelRestoresTheMainWindow();
    void reopenedAfterConfirmChoosesTheFirstModel();
    void shownAgainKeepsTheChoice();
    void closedMainWindowStaysClosed_data();
    void closedMainWindowStaysClosed();
    void closedOtherwiseRunsNoHandler_data();
    void closedOtherwiseRunsNoHandler();

  private:
    // Returns null when no form of that name is loaded; the tests use null to mean a form was
    // unloaded.
    QWidget* Form(const char* name) const { return program_->forms.Loaded(QLatin1String(name)); }
    // Dereferences the result of Form, so this may only be called while the login is loaded.
    QLineEdit* PasswordBox() const { return Form("Form2")->findChild<QLineEdit*>("txtPassword"); }
    // The main window shown and its "硬件设置" entry clicked.
    QWidget* UseSettingsEntry();
    // Logged in with the master password: the hardware settings window.
    typech1* OpenHardwareSettings();
    // Confirms on the caption by default; the tests pass a rim point or another window's point to
    // click elsewhere.
    void TypeAndConfirm(const QString& entry, QPoint at = kLoginConfirmCaption);

    // Replaced in every init and reset first in cleanup, so no forms or settings carry over
    // between tests.
    std::unique_ptr<ProgramFixture> program_;
    // Storage that does not answer: every read through it waits at the gate until the test ends.
    struct StalledStorage {
        // Starts with no permits, so each acquire in a stalled read blocks until cleanup releases
        // the gate.
        QSemaphore gate;
        // Counts the reads now blocked at the gate; cleanup waits for this to return to zero.
        std::atomic<int> reading{0};
    };
    // Held by a shared_ptr because the stall lambda copies it, which keeps the storage alive for a
    // read that outlives the fixture or the test.
    std::shared_ptr<StalledStorage> stalledStorage_ = std::make_shared<StalledStorage>();
};

void TestSettingsRoad::init() {
    program_ = std::make_unique<ProgramFixture>();
    program_->forms.Show(QStringLiteral("Form1"));
}

void TestSettingsRoad::cleanup() {
    program_.reset();
    // The reads given up on own what they use; they end now, and their threads are deleted.
    stalledStorage_->gate.release(1000);
    // QTRY keeps processing events until every blocked read has passed the gate and decremented
    // the count.
    QTRY_COMPARE(stalledStorage_->reading.load(), 0);
    QTest::qWait(50);
    // A new object gives the next test a closed gate and a count of zero, with none of the
    // leftover permits.
    stalledStorage_ = std::make_shared<StalledStorage>();
}

// Form1 is set to Normal first because an earlier use of the entry leaves it minimised. The return
// value is null when no login is loaded after the click.
QWidget* TestSettingsRoad::UseSettingsEntry() {
    QWidget* form1 = Form("Form1");
    program_->forms.SetWindowState(*static_cast<platform::Form*>(form1),
                                   platform::WindowState::Normal);
    ClickAt(form1, kSettingsEntry);
    return Form("Form2");
}

// Deletes the unloaded forms so that the login has gone before typech1 is looked up. The
// static_cast of a null lookup stays null, so a refused login returns null.
typech1* TestSettingsRoad::OpenHardwareSettings() {
    UseSettingsEntry();
    TypeAndConfirm(QStringLiteral("qalmveru"));
    ProgramFixture::DeleteUnloaded();
    return static_cast<typech1*>(Form("typech1"));
}

// selectAll makes the typed entry replace whatever the box held, for example text left over from a
// refused attempt, so the box ends up holding exactly `entry`.
void TestSettingsRoad::TypeAndConfirm(const QString& entry, QPoint at) {
    QLineEdit* box = PasswordBox();
    box->selectAll();
    QTest::keyClicks(box, entry);
    ClickAt(Form("Form2"), at);
}

// `pixels` is the control's geometry in the login window's coordinates, and `hand` means a bitmap
// cursor. `text` is compared only for labels.
void TestSettingsRoad::loginWindowLook_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("pixels");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hand");

    QTest::newRow("password box") << "txtPassword" << QRect(104, 43, 201, 17) << "" << false;
    QTest::newRow("password caption") << "lblLabels" << QRect(56, 43, 41, 17) << "密码：" << false;
    QTest::newRow("confirm caption") << "Label1" << QRect(194, 116, 33, 17) << "确定" << true;
    QTest::newRow("cancel caption") << "Label2" << QRect(274, 116, 41, 17) << "取消" << true;
    QTest::newRow("confirm area") << "Image1" << QRect(176, 112, 65, 25) << "" << true;
    QTest::newRow("cancel area") << "Image2" << QRect(256, 112, 65, 25) << "" << true;
}

void TestSettingsRoad::loginWindowLook() {
    QFETCH(QString, name);
    QFETCH(QRect, pixels);
    QFETCH(QString, text);
    QFETCH(bool, hand);

    // A valid stored password makes the entry open the login without a refusal box.
    program_->WritePassword(QStringLiteral("k80pass"));
    QWidget* form2 = UseSettingsEntry();
    QVERIFY(form2 && form2->isVisible());

    auto* control = form2->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), pixels);
    // A pointing hand is checked as any bitmap cursor; its picture is not inspected here.
    QCOMPARE(control->cursor().shape() == Qt::BitmapCursor, hand);
    // The box and the two click areas take the focus; the captions belong to them.
    QCOMPARE(control->focusPolicy() != Qt::NoFocus, !qobject_cast<QLabel*>(control));
    if (auto* label = qobject_cast<QLabel*>(control))
        QCOMPARE(label->text(), text);

    // One star per typed character, and no limit on the length.
    QLineEdit* box = PasswordBox();
    // QTRY because focus reaches the box through the event loop after the login is shown.
    QTRY_COMPARE(QApplication::focusWidget(), box);
    const QString longEntry(40, QLatin1Char('x'));
    QTest::keyClicks(box, longEntry);
    QCOMPARE(box->text(), longEntry);
    // displayText shows the mask while text() holds all 40 typed characters, which confirms there
    // is no truncation.
    QCOMPARE(box->displayText(), QString(40, QLatin1Char('*')));
}

// "密码：" stays on one line in its tight box, and the painted entry field keeps its border
// where the borderless box lies over it.
void TestSettingsRoad::loginCaptionAndFieldShowWhole() {
    QWidget* form2 = UseSettingsEntry();
    const QImage face = form2->grab().toImage();
    const QRect caption = form2->findChild<QWidget*>("lblLabels")->geometry();
    // Counts the dark pixels (gray below 100) in the column band 16..27 px right of the caption's
    // left edge, over its full height; that band is where the second character falls.
    int inkOfSecondCharacter = 0;
    for (int y = caption.top(); y <= caption.bottom(); ++y) {
        for (int x = caption.left() + 16; x < caption.left() + 28; ++x)
            inkOfSecondCharacter += qGray(face.pixel(x, y)) < 100;
    }
    QVERIFY(inkOfSecondCharacter > 0);
    const QRect box = PasswordBox()->geometry();
    // The box's bottom row at its centre must be darker than gray 220, so the painted field's
    // border shows through the borderless box.
    QVERIFY(qGray(face.pixel(box.center().x(), box.bottom())) < 220);
}

void TestSettingsRoad::hardwareWindowLook() {
    auto* window = OpenHardwareSettings();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->findChild<QLabel*>("Label1")->text(), QStringLiteral("确定"));
    QCOMPARE(window->findChild<QLabel*>("Label2")->text(), QStringLiteral("取消"));
    QCOMPARE(window->findChild<QLabel*>("Label3")->text(), QStringLiteral("硬件设置"));
    const QStringList models = {"ROV-K80", "ROV-K81", "ROV-K70", "ROV-K71"};
    QWidget* previous = nullptr;
    for (int i = 0; i < 4; ++i) {
        auto* option = window->findChild<QRadioButton*>(QStringLiteral("Option%1").arg(i + 1));
        QCOMPARE(option->text(), models[i]);
        // mapTo gives the rectangle in window pixels even if the options sit inside a container,
        // and these are the coordinates OptionAt relies on.
        QCOMPARE(QRect(option->mapTo(window, QPoint()), option->size()),
                 QRect(96, 48 + 24 * i, 137, 25));
        QCOMPARE(option->isChecked(), i == 0);
        // Confirms that the click point from OptionAt lands on this option and not on a neighbour
        // or the window.
        QCOMPARE(window->childAt(OptionAt(i)), option);
        // The focus chain runs Option1 through Option4 in order.
        if (previous)
            QCOMPARE(previous->nextInFocusChain(), option);
        previous = option;
    }
    QTRY_COMPARE(QApplication::focusWidget(), window->findChild<QWidget*>("Option1"));
    // selectedModel is zero-based, so 0 matches Option1 (ROV-K80).
    QCOMPARE(window->selectedModel(), 0);
    for (const char* name : {"Label1", "Label2", "Image1", "Image2"})
        QCOMPARE(window->findChild<QWidget*>(name)->cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(window->findChild<QWidget*>("Option1")->cursor().shape(), Qt::ArrowCursor);
}

void TestSettingsRoad::passwordAcceptedOrRefused_data() {
    QTest::addColumn<QString>("stored");  // empty: every code decodes to a space
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("stored, caption") << "k80pass"
                                     << "k80pass"
                                     << "caption" << true;
    QTest::newRow("stored, rim") << "k80pass"
                                 << "k80pass"
                                 << "rim" << true;
    QTest::newRow("stored, Enter") << "k80pass"
                                   << "k80pass"
                                   << "Enter" << true;
    QTest::newRow("stored, keypad Enter") << "k80pass"
                                          << "k80pass"
                                          << "keypad" << true;
    QTest::newRow("space inside kept") << "ab cd"
                                       << "ab cd"
                                       << "caption" << true;
    QTest::newRow("space typed before") << "k80pass"
                                        << " k80pass"
                                        << "caption" << false;
    QTest::newRow("space typed after") << "k80pass"
                                       << "k80pass "
                                       << "Enter" << false;
    QTest::newRow("other case") << "k80pass"
                                << "K80PASS"
                                << "caption" << false;
    QTest::newRow("wrong") << "k80pass"
                           << "k81pass"
                           << "rim" << false;
    QTest::newRow("empty") << "k80pass"
                           << ""
                           << "caption" << false;
    QTest::newRow("master") << "k80pass"
                            << "qalmveru"
                            << "caption" << true;
    QTest::newRow("master upper case") << "k80pass"
                                       << "QALMVERU"
                                       << "Enter" << false;
    QTest::newRow("stored spaces, empty") << ""
                                          << ""
                                          << "Enter" << true;
    QTest::newRow("stored spaces, a space") << ""
                                            << " "
                                            << "caption" << false;
}

void TestSettingsRoad::passwordAcceptedOrRefused() {
    QFETCH(QString, stored);
    QFETCH(QString, entry);
    QFETCH(QString, confirm);
    QFETCH(bool, accepted);

    // NewSettingsFileBytes writes the codes directly, without going through WritePassword: every
    // entry is set to the last code of the encoding of "x". The two rows using this show that an
    // empty entry matches and a single space does not.
    if (stored.isEmpty()) {
        SettingsRecord::PasswordCodes codes = EncodePassword(QStringLiteral("x"));
        codes.fill(codes.back());
        program_->WriteSettings(NewSettingsFileBytes(codes));
    } else {
        program_->WritePassword(stored);
    }
    QWidget* form2 = UseSettingsEntry();
    QVERIFY(form2);
    QLineEdit* box = PasswordBox();
    QTest::keyClicks(box, entry);
    // The confirm column selects one of four ways to confirm: a click on the caption, a click on
    // the rim, Key_Return, or Key_Enter with KeypadModifier for the keypad row.
    if (confirm == QLatin1String("caption"))
        ClickAt(form2, kLoginConfirmCaption);
    else if (confirm == QLatin1String("rim"))
        ClickAt(form2, kLoginConfirmRim);
    else
        QTest::keyClick(box, confirm == QLatin1String("Enter") ? Qt::Key_Return : Qt::Key_Enter,
                        confirm == QLatin1String("keypad") ? Qt::KeypadModifier : Qt::NoModifier);
    // Deletes the unloaded forms before any Form lookup, so an unloaded login reads as null.
    ProgramFixture::DeleteUnloaded();

    // The main window stays minimised whether the entry is accepted or refused.
    QVERIFY(Form("Form1")->isMinimized());
    if (accepted) {
        QVERIFY(program_->runtime.boxes.isEmpty());
        QVERIFY(!Form("Form2"));
        auto* window = static_cast<typech1*>(Form("typech1"));
        QVERIFY(window && window->isVisible());
        QVERIFY(window->findChild<QRadioButton*>("Option1")->isChecked());
        QCOMPARE(window->selectedModel(), 0);
        return;
    }
    // A refusal records exactly one box. After it, the log ends with the key sequence sent to
    // select the entry, and the login keeps both the entry and the focus.
    QCOMPARE(program_->runtime.boxes.size(), 1);
    QCOMPARE(program_->runtime.boxes[0].prompt, QStringLiteral("无效的密码，请重试!"));
    QCOMPARE(program_->runtime.boxes[0].title, QStringLiteral("登录"));
    QCOMPARE(program_->runtime.log.last(), QStringLiteral("SendKeys {Home}+{End}"));
    QCOMPARE(Form("Form2"), form2);
    QVERIFY(!Form("typech1"));
    QCOMPARE(box->text(), entry);
    QCOMPARE(QApplication::focusWidget(), box);
    // QTRY because the selection from the sent keys arrives after the box closes.
    QTRY_COMPARE(box->selectedText(), entry);
    // The next character typed replaces the whole entry.
    QTest::keyClick(box, Qt::Key_Z);
    QCOMPARE(box->text(), QStringLiteral("z"));
}

void TestSettingsRoad::longEntryIsTakenWhole_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("accepted");

    // Far beyond the 32,767 characters of Qt's default box.
    const QString master = QString(100'000, u'密') + QStringLiteral("end");
    QTest::newRow("the long master password") << master << true;
    // chopped(1) drops the final 'd' of "end", and the next row appends a second 'd'. Each differs
    // from the master by one character at the very end.
    QTest::newRow("one character short") << master.chopped(1) << false;
    QTest::newRow("one character more") << master + u'd' << false;
}

// The box has no length limit of its own, and the master password's check takes an entry of
// any length.
void TestSettingsRoad::longEntryIsTakenWhole() {
    QFETCH(QString, entry);
    QFETCH(bool, accepted);

    // The digest is built from the same 100,003-character string the _data rows use, so only the
    // first row matches.
    program_->access = AccessCheck(
        MakeMasterDigest(QString(100'000, u'密') + QStringLiteral("end"), "fixture salt", 1000));
    program_->WritePassword(QStringLiteral("k80pass"));
    UseSettingsEntry();
    QLineEdit* box = PasswordBox();
    // insert puts the whole entry in at once, and the comparison confirms the box kept every
    // character.
    box->insert(entry);
    QCOMPARE(box->text(), entry);
    QTest::keyClick(box, Qt::Key_Return);
    ProgramFixture::DeleteUnloaded();
    // An accepted entry records no box and loads typech1; a refused one records a box and loads no
    // typech1.
    QCOMPARE(program_->runtime.boxes.isEmpty(), accepted);
    QCOMPARE(Form("typech1") != nullptr, accepted);
}

void TestSettingsRoad::enterActsOncePerKeyDown_data() {
    // For example, "held down" sends a press, two auto-repeated presses and a release. That makes
    // three refusals, because each press counts and a release does not.
    QTest::addColumn<QList<int>>("events");  // 1 press, 2 auto-repeated press, 0 release
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("refusals");

    QTest::newRow("one stroke") << QList<int>{1, 0} << int(Qt::Key_Return) << 1;
    QTest::newRow("two strokes") << QList<int>{1, 0, 1, 0} << int(Qt::Key_Return) << 2;
    QTest::newRow("held down") << QList<int>{1, 2, 2, 0} << int(Qt::Key_Return) << 3;
    QTest::newRow("release alone") << QList<int>{0} << int(Qt::Key_Return) << 0;
    QTest::newRow("another key") << QList<int>{1, 0} << int(Qt::Key_Tab) << 0;
}

void TestSettingsRoad::enterActsOncePerKeyDown() {
    QFETCH(QList<int>, events);
    QFETCH(int, key);
    QFETCH(int, refusals);

    program_->WritePassword(QStringLiteral("k80pass"));
    UseSettingsEntry();
    QLineEdit* box = PasswordBox();
    QTest::keyClicks(box, QStringLiteral("wrong"));
    for (const int event : events) {
        // A 0 in the list becomes a KeyRelease; the autorep flag is set only for 2.
        QKeyEvent keyEvent(event ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier,
                           QString(), event == 2);
        QApplication::sendEvent(box, &keyEvent);
    }
    QCOMPARE(program_->runtime.boxes.size(), refusals);
    // Refusals leave the typed text as it is, so "wrong" survives every event.
    QCOMPARE(box->text(), QStringLiteral("wrong"));
}

// The wiring of the settings entry: each way a refusal comes about (a read that fails, a stored
// password that does not decode, storage that does not answer) reaches the teacher in order and
// leaves only the master password. What each refusal says is the settings entry's own table.
void TestSettingsRoad::unusableFileLeavesOnlyTheMasterPassword_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("loginShownDuringBox");
    QTest::addColumn<bool>("masterOff");
    QTest::addColumn<QString>("advice");  // with %1 for the tool and %2 for the settings file

    // %1 and %2 are filled in later with the native paths of the tool and the settings file; the
    // advice for stalled storage has no placeholders.
    const QString create = QStringLiteral("请管理员用 %1 create %2 创建设置文件。");
    QTest::newRow("no file") << "no file" << false << false << create;
    QTest::newRow("no file, master off") << "no file" << false << true << create;
    QTest::newRow("undecodable password")
        << "undecodable" << true << false
        << QStringLiteral("请管理员用 %1 set-password %2 重新设置密码。");
    const QString reach = QStringLiteral("请管理员检查存放该文件的存储设备或网络连接。");
    QTest::newRow("storage does not answer") << "stalled" << false << false << reach;
    QTest::newRow("storage and master setting do not answer")
        << "stalled, master too" << false << true << reach;
}

void TestSettingsRoad::unusableFileLeavesOnlyTheMasterPassword() {
    QFETCH(QString, fault);
    QFETCH(bool, loginShownDuringBox);
    QFETCH(bool, masterOff);
    QFETCH(QString, advice);

    // Reads of storage that does not answer are given up on after this instead of 5 s.
    constexpr std::chrono::milliseconds kDeadline{300};
    const bool stalled = fault.startsWith(QLatin1String("stalled"));
    // The lambda copies the shared storage, so it stays valid if a given-up read finishes after
    // the test. It counts itself as reading before it blocks and uncounts after the gate lets it
    // through.
    const auto stall = [storage = stalledStorage_] {
        ++storage->reading;
        storage->gate.acquire();
        --storage->reading;
    };
    // In this row the master setting's reader stalls as well, and only after the gate opens does
    // it return the built-in digest.
    if (fault == QLatin1String("stalled, master too")) {
        program_->access = AccessCheck(std::function<QString()>([stall] {
            stall();
            return BuiltInMasterDigest();
        }));
    } else if (masterOff) {
        program_->access = AccessCheck(QString());
    }
    // A valid file is written so that only the stall makes the read fail. The deadline is
    // shortened to 300 ms, and whileReading makes each read block at the gate.
    if (stalled) {
        program_->WritePassword(QStringLiteral("k80pass"));
        program_->runtime.shortenedDeadline = kDeadline;
        program_->runtime.whileReading = stall;
    }
    const QDir appFolder(program_->runtime.appPath);
    // "no file" creates only the sys folder under the app path, while "undecodable" writes a file
    // whose password codes do not decode.
    if (fault == QLatin1String("no file"))
        QVERIFY(appFolder.mkpath(QStringLiteral("sys")));
    else if (fault == QLatin1String("undecodable"))
        program_->WriteSettings(NewSettingsFileBytes(SettingsRecord::PasswordCodes{32767, 32767}));
    // Existence and bytes are recorded before the entry is used, so the end of the test can check
    // that nothing was created, removed or rewritten.
    const QFileInfo before(program_->SettingsFile());
    const QByteArray bytesBefore = before.isFile() ? [&] {
        QFile file(program_->SettingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }() : QByteArray();

    bool minimisedDuringBox = false;
    bool loginShown = false;
    // Records the state at the moment the box is shown, not after it closes.
    program_->runtime.whileBoxShown = [&](const FakeRuntime::Box&) {
        minimisedDuringBox = Form("Form1")->isMinimized();
        loginShown = Form("Form2") && Form("Form2")->isVisible();
    };
    // While storage does not answer, the program goes on (this timer runs), with the main window
    // minimised and nothing else shown yet.
    bool answeredWhileReading = false;
    // Fires 50 ms after the start, during the stalled read in those rows. If it finds Form1
    // minimised, no box and no login, then the event loop kept running while storage hung. The
    // other rows do not check it.
    QTimer probe;
    probe.setSingleShot(true);
    connect(&probe, &QTimer::timeout, this, [&] {
        answeredWhileReading =
            Form("Form1")->isMinimized() && program_->runtime.boxes.isEmpty() && !Form("Form2");
    });
    probe.start(50);
    QElapsedTimer clock;
    clock.start();
    QWidget* form2 = UseSettingsEntry();

    QCOMPARE(program_->runtime.boxes.size(), 1);
    const FakeRuntime::Box box = program_->runtime.boxes[0];
    QCOMPARE(box.title, QStringLiteral("硬件设置"));
    QVERIFY2(box.prompt.contains(QDir::toNativeSeparators(program_->SettingsFile())),
             qPrintable(box.prompt));
    if (stalled) {
        QVERIFY(answeredWhileReading);
        // The box comes only after the shortened deadline has passed, not as soon as the read
        // starts.
        QVERIFY(clock.elapsed() >= kDeadline.count());
        QVERIFY2(box.prompt.contains(QStringLiteral("存储设备在 5 秒内没有响应")),
                 qPrintable(box.prompt));
        QCOMPARE(box.prompt.contains(QStringLiteral("主密码的设置在 5 秒内没有响应")), masterOff);
    }
    // What is left to the teacher, then what the administrator has to do, with the real paths.
    QCOMPARE(box.prompt.contains(QStringLiteral("只能使用主密码登录")), !masterOff);
    QCOMPARE(box.prompt.contains(QStringLiteral("现在没有任何密码能打开硬件设置")), masterOff);
    const QString tool = QDir::toNativeSeparators(appFolder.filePath("chengling-settings"));
    // Only advice containing '%' gets the paths; advice without it is compared as it stands.
    const QString fullAdvice =
        advice.contains(u'%') ? advice.arg(tool, QDir::toNativeSeparators(program_->SettingsFile()))
                              : advice;
    QVERIFY2(box.prompt.endsWith(fullAdvice), qPrintable(box.prompt));
    QVERIFY(minimisedDuringBox);
    // Only the undecodable-password row shows the login while the box is up; in the others it
    // appears after.
    QCOMPARE(loginShown, loginShownDuringBox);
    QVERIFY(form2 && form2->isVisible());

    // Not even an empty entry passes; the master password does, unless it is off.
    TypeAndConfirm(QString());
    // The empty entry adds a second box, the refusal.
    QCOMPARE(program_->runtime.boxes.size(), 2);
    TypeAndConfirm(QStringLiteral("qalmveru"));
    // With the master off, even the master password opens nothing.
    QCOMPARE(Form("typech1") != nullptr, !masterOff);

    // Whatever existed before (no file, a folder, or a file) is left exactly as it was, down to
    // the bytes.
    const QFileInfo after(program_->SettingsFile());
    QCOMPARE(after.exists(), before.exists());
    QCOMPARE(after.isDir(), before.isDir());
    if (after.isFile()) {
        QFile file(program_->SettingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytesBefore);
    }
}

// The first use reads k80pass and is cancelled, then the file is removed. The second use reports
// the failed read, and typing k80pass is then refused, so the earlier password is not reused.
void TestSettingsRoad::failedReadForgetsTheEarlierPassword() {
    program_->WritePassword(QStringLiteral("k80pass"));
    UseSettingsEntry();
    ClickAt(Form("Form2"), kLoginCancelCaption);
    ProgramFixture::DeleteUnloaded();
    QVERIFY(QFile::remove(program_->SettingsFile()));

    UseSettingsEntry();
    QCOMPARE(program_->runtime.boxes.size(), 1);
    TypeAndConfirm(QStringLiteral("k80pass"));
    QCOMPARE(program_->runtime.boxes.size(), 2);
    QCOMPARE(program_->runtime.boxes[1].title, QStringLiteral("登录"));

    // Writing a new file and using the entry again reads it afresh: k81pass opens typech1 with no
    // further box.
    program_->WritePassword(QStringLiteral("k81pass"));
    UseSettingsEntry();
    TypeAndConfirm(QStringLiteral("k81pass"));
    QCOMPARE(program_->runtime.boxes.size(), 2);
    QVERIFY(Form("typech1"));
}

// The password file changes while the login is open with half an entry typed.
void TestSettingsRoad::secondUseKeepsTheLoginAndReplacesThePassword() {
    program_->WritePassword(QStringLiteral("k80pass"));
    QWidget* form2 = UseSettingsEntry();
    QTest::keyClicks(PasswordBox(), QStringLiteral("half"));
    program_->WritePassword(QStringLiteral("k81pass"));

    // The second use returns the same login object and keeps its text, and only one top-level
    // Form2 exists.
    QCOMPARE(UseSettingsEntry(), form2);
    QVERIFY(Form("Form1")->isMinimized());
    QCOMPARE(PasswordBox()->text(), QStringLiteral("half"));
    int logins = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        logins += widget->objectName() == QLatin1String("Form2");
    QCOMPARE(logins, 1);

    // The old password is now refused and the new one accepted, so the second use reread the file
    // even though it kept the login.
    TypeAndConfirm(QStringLiteral("k80pass"));
    QCOMPARE(program_->runtime.boxes.size(), 1);
    TypeAndConfirm(QStringLiteral("k81pass"));
    QCOMPARE(program_->runtime.boxes.size(), 1);
    QVERIFY(Form("typech1"));
}

// The MasterPassword setting is read as the program reads it, on the thread that a hanging read
// may keep, which shares none of the process's files: what the setting says still counts there
// (the user's own master opens the hardware settings, the built-in one no longer does).
void TestSettingsRoad::masterSettingIsReadOnTheReadingThread() {
    // Runs against a scratch settings store for this organisation and application, and puts the
    // user's own master digest into it.
    ScratchSettings scratch(QStringLiteral("Chengling"), QStringLiteral("chengling"));
    QVERIFY(scratch.IsValid());
    QVERIFY(scratch.Put(ScratchSettings::Place::User, QStringLiteral("MasterPassword"),
                        MakeMasterDigest(QStringLiteral("own-master"), "scratch salt", 3)));
    // The access check takes its digest from this function at the time of the login.
    program_->access = AccessCheck(std::function<QString()>(ReadMasterDigestSetting));
    program_->WritePassword(QStringLiteral("k80pass"));

    UseSettingsEntry();
    // With the setting present, the built-in master password only earns the refusal box.
    TypeAndConfirm(QStringLiteral("qalmveru"));
    QCOMPARE(program_->runtime.boxes.size(), 1);
    QCOMPARE(program_->runtime.boxes[0].prompt, QStringLiteral("无效的密码，请重试!"));
    TypeAndConfirm(QStringLiteral("own-master"));
    QCOMPARE(program_->runtime.boxes.size(), 1);
    QVERIFY(Form("typech1"));
}

void TestSettingsRoad::modelConfirmedThenMainWindowRestored_data() {
    QTest::addColumn<int>("option");  // -1: none touched
    QTest::addColumn<QPoint>("confirmAt");

    QTest::newRow("untouched") << -1 << kSettingsConfirmCaption;
    QTest::newRow("ROV-K80") << 0 << kSettingsConfirmRim;
    QTest::newRow("ROV-K81") << 1 << kSettingsConfirmCaption;
    QTest::newRow("ROV-K70") << 2 << kSettingsConfirmRim;
    QTest::newRow("ROV-K71") << 3 << kSettingsConfirmCaption;
}

void TestSettingsRoad::modelConfirmedThenMainWindowRestored() {
    QFETCH(int, option);
    QFETCH(QPoint, confirmAt);

    program_->WritePassword(QStringLiteral("k80pass"));
    QFile file(program_->SettingsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytesBefore = file.readAll();
    file.close();

    typech1* window = OpenHardwareSettings();
    QVERIFY(window);
    // For options above 0, a different option is clicked first, so the final click is a real
    // change: option 1 first clicks 2, option 2 first clicks 1, and option 3 first clicks 0.
    // Option 0 is clicked only once, on the option already checked.
    if (option > 0)
        ClickAt(window, OptionAt(3 - option));
    if (option >= 0)
        ClickAt(window, OptionAt(option));
    int modelDuringBox = -1;
    bool openDuringBox = false;
    bool minimisedDuringBox = false;
    // Captures the window's state while the success box is shown, before confirm unloads it.
    program_->runtime.whileBoxShown = [&](const FakeRuntime::Box&) {
        modelDuringBox = window->selectedModel();
        openDuringBox = window->isVisible();
        minimisedDuringBox = Form("Form1")->isMinimized();
    };
    ClickAt(window, confirmAt);
    ProgramFixture::DeleteUnloaded();

    QCOMPARE(program_->runtime.boxes.size(), 1);
    QCOMPARE(program_->runtime.boxes[0].prompt, QStringLiteral("型号设置成功"));
    QCOMPARE(program_->runtime.boxes[0].title, QStringLiteral("硬件设置"));
    // An untouched window reports model 0, the same as choosing ROV-K80.
    QCOMPARE(modelDuringBox, std::max(option, 0));
    QVERIFY(openDuringBox);
    QVERIFY(minimisedDuringBox);
    QVERIFY(!Form("typech1"));
    QVERIFY(!Form("Form1")->isMinimized());
    // The file is reopened and compared, which shows that confirming a model leaves the settings
    // file's bytes unchanged.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytesBefore);
    // Confirming returns to the main window; the program does not end.
    QCOMPARE(program_->runtime.programEnds, 0);
}

void TestSettingsRoad::cancelRestoresTheMainWindow_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QPoint>("cancelAt");

    QTest::newRow("login caption") << "Form2" << kLoginCancelCaption;
    QTest::newRow("login rim") << "Form2" << kLoginCancelRim;
    QTest::newRow("settings caption") << "typech1" << kSettingsCancelCaption;
    QTest::newRow("settings rim") << "typech1" << kSettingsCancelRim;
}

void TestSettingsRoad::cancelRestoresTheMainWindow() {
    QFETCH(QString, window);
    QFETCH(QPoint, cancelAt);

    program_->WritePassword(QStringLiteral("k80pass"));
    QWidget* target = UseSettingsEntry();
    // For the typech1 rows, OpenHardwareSettings selects all and replaces "typed" with the master
    // password on this same login.
    QTest::keyClicks(PasswordBox(), QStringLiteral("typed"));
    if (window == QLatin1String("typech1")) {
        target = OpenHardwareSettings();
        // Clicking 2 and then 1 leaves a choice that differs from the default before cancelling.
        ClickAt(target, OptionAt(2));
        ClickAt(target, OptionAt(1));
    }
    QVERIFY(Form("Form1")->isMinimized());
    ClickAt(target, cancelAt);
    ProgramFixture::DeleteUnloaded();

    QVERIFY(program_->runtime.boxes.isEmpty());
    // Cancelling unloads the window it was pressed on, shows no box, and restores Form1.
    QVERIFY(!program_->forms.Loaded(window));
    QVERIFY(!Form("typech1"));
    QVERIFY(!Form("Form1")->isMinimized());
}

void TestSettingsRoad::reopenedAfterConfirmChoosesTheFirstModel() {
    typech1* window = OpenHardwareSettings();
    ClickAt(window, OptionAt(3));
    QCOMPARE(window->selectedModel(), 3);
    ClickAt(window, kSettingsConfirmCaption);
    ProgramFixture::DeleteUnloaded();

    // A window loaded after confirming starts from Option1 again, not from the choice confirmed
    // before.
    window = OpenHardwareSettings();
    QVERIFY(window);
    QVERIFY(window->findChild<QRadioButton*>("Option1")->isChecked());
    QVERIFY(!window->findChild<QRadioButton*>("Option4")->isChecked());
    QCOMPARE(window->selectedModel(), 0);
}

void TestSettingsRoad::shownAgainKeepsTheChoice() {
    typech1* window = OpenHardwareSettings();
    ClickAt(window, OptionAt(2));

    // Using the entry while typech1 is still loaded shows the same window object with its choice
    // kept.
    QCOMPARE(OpenHardwareSettings(), window);
    QVERIFY(window->findChild<QRadioButton*>("Option3")->isChecked());
    QCOMPARE(window->selectedModel(), 2);
}

void TestSettingsRoad::closedMainWindowStaysClosed_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QPoint>("actAt");

    QTest::newRow("login cancelled") << "Form2" << kLoginCancelCaption;
    QTest::newRow("model confirmed") << "typech1" << kSettingsConfirmCaption;
    QTest::newRow("settings cancelled") << "typech1" << kSettingsCancelRim;
}

void TestSettingsRoad::closedMainWindowStaysClosed() {
    QFETCH(QString, window);
    QFETCH(QPoint, actAt);

    // Form1 is closed while the login is up. Logging in after that still works and does not end
    // the program.
    QWidget* target = UseSettingsEntry();
    Form("Form1")->close();
    if (window == QLatin1String("typech1")) {
        // The login passed after the main window was closed: the program goes on.
        TypeAndConfirm(QStringLiteral("qalmveru"));
        target = Form("typech1");
        QVERIFY(target && target->isVisible());
    }
    ProgramFixture::DeleteUnloaded();
    QCOMPARE(program_->runtime.programEnds, 0);

    // The action in the last remaining window ends the program once: no forms stay loaded, and no
    // Form1 is left as a hidden top-level widget.
    ClickAt(target, actAt);
    ProgramFixture::DeleteUnloaded();
    QVERIFY(!Form("Form1"));
    QCOMPARE(program_->forms.LoadedCount(), 0);
    QCOMPARE(program_->runtime.programEnds, 1);
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY2(widget->objectName() != QLatin1String("Form1"), "a hidden main window");
}

void TestSettingsRoad::closedOtherwiseRunsNoHandler_data() {
    QTest::addColumn<QString>("window");

    QTest::newRow("login") << "Form2";
    QTest::newRow("hardware settings") << "typech1";
}

// Closed by the window manager (Alt+F4): the window is unloaded, no handler of it runs and the
// main window stays minimised; the next use of the entry starts the road afresh.
void TestSettingsRoad::closedOtherwiseRunsNoHandler() {
    QFETCH(QString, window);

    program_->WritePassword(QStringLiteral("k80pass"));
    UseSettingsEntry();
    QTest::keyClicks(PasswordBox(), QStringLiteral("k80pass"));
    if (window == QLatin1String("typech1"))
        ClickAt(Form("Form2"), kLoginConfirmCaption);
    ProgramFixture::DeleteUnloaded();
    // QPointer becomes null once the widget is deleted, so the check after DeleteUnloaded shows
    // the closed form was destroyed and not just hidden.
    QPointer<QWidget> closed = program_->forms.Loaded(window);
    QVERIFY(closed && closed->isVisible());
    closed->close();
    ProgramFixture::DeleteUnloaded();

    QVERIFY(!closed);
    QVERIFY(!Form("Form2"));
    QVERIFY(!Form("typech1"));
    QVERIFY(program_->runtime.boxes.isEmpty());
    QVERIFY(Form("Form1")->isMinimized());
    QCOMPARE(program_->runtime.programEnds, 0);

    QWidget* login = UseSettingsEntry();
    QVERIFY(login && login->isVisible());
    // The fresh login starts empty even though "k80pass" was typed into the one that was closed.
    QCOMPARE(PasswordBox()->text(), QString());
    TypeAndConfirm(QStringLiteral("k80pass"));
    ProgramFixture::DeleteUnloaded();
    QVERIFY(Form("typech1") && Form("typech1")->isVisible());
}

QTEST_MAIN(TestSettingsRoad)
#include "test_settings_road.moc"
