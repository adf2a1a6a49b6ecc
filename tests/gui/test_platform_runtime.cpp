#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QOperatingSystemVersion>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>

#include "../support/fake_runtime.h"
#include "../support/runs_under_wine.h"
#include "platform/core/runtime_error.h"
#include "platform/forms/form.h"
#include "platform/forms/forms.h"
#include "platform/forms/qt_runtime.h"
#include "platform/os/shell.h"

namespace {

// A window whose Form_Load may unload it again, as the single-copy check does.
class ProbeForm : public platform::Form {
  public:
    ProbeForm(const platform::FormDesign& design, bool unloadOnLoad, int* loads)
        : Form(design), unloadOnLoad_(unloadOnLoad), loads_(loads) {}

    void Form_Load() override {
        ++*loads_;
        if (unloadOnLoad_)
            platform::forms().Unload(*this);
    }

  private:
    bool unloadOnLoad_;
    int* loads_;
};

constexpr platform::FormDesign kFirst{
    .name = "First", .caption = "First", .width = 1500, .height = 1500};
constexpr platform::FormDesign kSecond{
    .name = "Second", .caption = "Second", .width = 1500, .height = 1500};

}  // namespace

// The default instances, the program's end, and the adapters that start the browser.
class TestPlatformRuntime : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void defaultInstanceIsCreatedOnceUntilUnloaded();
    void programEndsWhenTheLastWindowIsUnloaded();
    void unloadInFormLoadKeepsTheWindowFromShowing();
    void closingFromOutsideUnloadsWithoutHandlers();
    void browserCommandLineOpensTheAddress_data();
    void browserCommandLineOpensTheAddress();
    void windowsPaintWhileWorkRuns();
    void workGivenUpAtTheDeadline();
    void oneHangingWorkOfEachKind();
    void commandLineRunsAsWritten_data();
    void commandLineRunsAsWritten();

  private:
    FakeRuntime runtime_;
    std::unique_ptr<platform::Forms> forms_;
    int loads_ = 0;
    bool unloadOnLoad_ = false;
};

void TestPlatformRuntime::init() {
    runtime_ = FakeRuntime();
    loads_ = 0;
    unloadOnLoad_ = false;
    forms_ = std::make_unique<platform::Forms>();
    platform::setRuntime(&runtime_);
    platform::setForms(forms_.get());
    forms_->Register("First", [this] { return new ProbeForm(kFirst, unloadOnLoad_, &loads_); });
    forms_->Register("Second", [this] { return new ProbeForm(kSecond, false, &loads_); });
}

void TestPlatformRuntime::cleanup() {
    forms_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestPlatformRuntime::defaultInstanceIsCreatedOnceUntilUnloaded() {
    forms_->Show("First");
    platform::Form* first = forms_->Loaded("First");
    QVERIFY(first && first->isVisible());
    forms_->Show("First");
    QCOMPARE(forms_->Loaded("First"), first);
    QCOMPARE(loads_, 1);

    QPointer<platform::Form> gone = first;
    forms_->Unload(*first);
    QVERIFY(!forms_->Loaded("First"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!gone);
    forms_->Show("First");
    QVERIFY(forms_->Loaded("First"));
    QCOMPARE(loads_, 2);
}

void TestPlatformRuntime::programEndsWhenTheLastWindowIsUnloaded() {
    forms_->Show("First");
    forms_->Show("Second");
    forms_->Loaded("First")->hide();  // a hidden window still counts until it is unloaded
    forms_->Unload(*forms_->Loaded("Second"));
    QCOMPARE(runtime_.programEnds, 0);
    forms_->Unload(*forms_->Loaded("First"));
    QCOMPARE(runtime_.programEnds, 1);
    QCOMPARE(forms_->LoadedCount(), 0);
}

void TestPlatformRuntime::unloadInFormLoadKeepsTheWindowFromShowing() {
    unloadOnLoad_ = true;
    forms_->Show("First");
    QVERIFY(!forms_->Loaded("First"));
    QCOMPARE(loads_, 1);
    QCOMPARE(runtime_.programEnds, 1);
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY(!widget->isVisible());
}

void TestPlatformRuntime::closingFromOutsideUnloadsWithoutHandlers() {
    forms_->Show("First");
    QVERIFY(forms_->Loaded("First")->close() == false);
    QVERIFY(!forms_->Loaded("First"));
    QCOMPARE(runtime_.programEnds, 1);
}

void TestPlatformRuntime::browserCommandLineOpensTheAddress_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("opened");

    const QString browser = QStringLiteral("C:\\Program Files\\Internet Explorer\\iexplore.exe ");
    QTest::newRow("product page") << browser + "http://www.chengling.com.cn/rov-k80.html"
                                  << "http://www.chengling.com.cn/rov-k80.html";
    QTest::newRow("home page") << browser + "http://www.chengling.com.cn"
                               << "http://www.chengling.com.cn";
    QTest::newRow("no address") << browser.trimmed() << "";
    QTest::newRow("not a web address") << browser + "file:///etc/passwd"
                                       << "";
    QTest::newRow("not a program") << "http://www.chengling.com.cn"
                                   << "";
}

void TestPlatformRuntime::browserCommandLineOpensTheAddress() {
    if (QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows)
        QSKIP("Windows runs the command line itself: commandLineRunsAsWritten");
    QFETCH(QString, commandLine);
    QFETCH(QString, opened);

    QTemporaryDir bin;
    const QString log = bin.filePath("opened.log");
    QFile handler(bin.filePath("xdg-open"));
    QVERIFY(handler.open(QIODevice::WriteOnly));
    handler.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\n").arg(log).toUtf8());
    handler.close();
    handler.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8() + ':' + path);
    auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });

    if (opened.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(platform::RuntimeError, platform::StartCommandLine(commandLine));
        QTest::qWait(200);
        QVERIFY(!QFile::exists(log));
        return;
    }
    platform::StartCommandLine(commandLine);
    // The handler's shell creates the log before it writes the line: wait for the line itself.
    const auto written = [&log] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed()
                                              : QString();
    };
    QTRY_COMPARE(written(), opened);
}

namespace {

// A window shown on the screen that counts its paints.
class PaintCounter : public QWidget {
  public:
    PaintCounter() {
        resize(100, 100);
        show();
    }
    std::atomic<int> paints{0};

  protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

}  // namespace

// A long check (the master password's) runs off the user-interface thread: the windows go on
// painting meanwhile, and what the work throws reaches the caller.
void TestPlatformRuntime::windowsPaintWhileWorkRuns() {
    platform::QtRuntime runtime({});
    PaintCounter window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int paintsBefore = window.paints;
    std::atomic<bool> timerRan{false};
    QTimer::singleShot(0, &window, [&] {
        timerRan = true;
        window.update();
    });

    bool sawPaint = false;
    runtime.RunWhileInputWaits([&] {
        for (int i = 0; i < 500 && !sawPaint; ++i) {
            sawPaint = timerRan && window.paints > paintsBefore;
            QThread::msleep(10);
        }
    });
    QVERIFY2(sawPaint, "the window did not paint while the work ran");

    QVERIFY_THROWS_EXCEPTION(platform::RuntimeError, runtime.RunWhileInputWaits([] {
        throw platform::RuntimeError(QStringLiteral("failed"));
    }));
}

// Work that may never end (a read from storage that does not answer) is given up on at its
// deadline while the windows go on painting; work that ends in time is waited for as before.
// The work given up on stays stuck until this test program ends, which must not wait for it.
void TestPlatformRuntime::workGivenUpAtTheDeadline() {
    using namespace std::chrono_literals;
    platform::QtRuntime runtime({});
    PaintCounter window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int paintsBefore = window.paints;
    QTimer::singleShot(50, &window, [&window] { window.update(); });

    auto gate = std::make_shared<QSemaphore>();
    auto ended = std::make_shared<std::atomic<bool>>(false);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!runtime.RunWhileInputWaitsAtMost(
        QStringLiteral("stalled"),
        [gate, ended] {
            gate->acquire();
            *ended = true;
        },
        300ms));
    QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!*ended);
    QVERIFY2(window.paints > paintsBefore, "the window did not paint during the wait");

    bool ran = false;
    QVERIFY(runtime.RunWhileInputWaitsAtMost(
        QStringLiteral("other"), [&ran] { ran = true; }, 10s));
    QVERIFY(ran);
    QVERIFY_THROWS_EXCEPTION(
        platform::RuntimeError,
        runtime.RunWhileInputWaitsAtMost(
            QStringLiteral("other"), [] { throw platform::RuntimeError(QStringLiteral("failed")); },
            10s));
    gate->release();
}

// However often the teacher asks while the storage hangs, one thread of each kind hangs in it:
// a new work waits for the hanging one instead of starting beside it, and is not started when
// that one has not ended by its deadline. Work of another kind is not held up. Once the storage
// answers, the next work starts afresh.
void TestPlatformRuntime::oneHangingWorkOfEachKind() {
    using namespace std::chrono_literals;
    platform::QtRuntime runtime({});
    auto gate = std::make_shared<QSemaphore>();
    auto started = std::make_shared<std::atomic<int>>(0);
    const auto stalled = [gate, started] {
        ++*started;
        gate->acquire();
        gate->release();
    };
    for (int click = 0; click < 8; ++click) {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!runtime.RunWhileInputWaitsAtMost(QStringLiteral("file"), stalled, 100ms));
        QVERIFY2(clock.elapsed() >= 100, qPrintable(QString::number(clock.elapsed())));
    }
    QCOMPARE(started->load(), 1);

    bool otherRan = false;
    QVERIFY(runtime.RunWhileInputWaitsAtMost(
        QStringLiteral("setting"), [&otherRan] { otherRan = true; }, 10s));
    QVERIFY(otherRan);

    // The storage answers while a new work waits for the hanging one: the new one then runs.
    QTimer::singleShot(100, [gate] { gate->release(); });
    bool ran = false;
    QVERIFY(runtime.RunWhileInputWaitsAtMost(
        QStringLiteral("file"), [&ran] { ran = true; }, 10s));
    QVERIFY(ran);
    QCOMPARE(started->load(), 1);
}

void TestPlatformRuntime::commandLineRunsAsWritten_data() {
    QTest::addColumn<QString>("arguments");
    QTest::newRow("product page") << " http://www.chengling.com.cn/rov-k80.html";
    QTest::newRow("home page") << " http://www.chengling.com.cn";
    QTest::newRow("no address, the trailing space kept") << " ";
    QTest::newRow("no address") << "";
}

// The program sits where the browser does on Windows, in a folder with a space in its name that
// the line does not quote: CreateProcess finds it as the system's command line would.
void TestPlatformRuntime::commandLineRunsAsWritten() {
    if (QOperatingSystemVersion::currentType() != QOperatingSystemVersion::Windows)
        QSKIP("Linux opens only web addresses: browserCommandLineOpensTheAddress");
    QFETCH(QString, arguments);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("Program Files/Internet Explorer")));
    const QString browser =
        root.filePath(QStringLiteral("Program Files/Internet Explorer/iexplore.exe"));
    QVERIFY(QFile::copy(QStringLiteral(CHENGLING_COMMAND_LINE_RECORDER), browser));
    const QString commandLine = QDir::toNativeSeparators(browser) + arguments;

    platform::StartCommandLine(commandLine);
    // The stand-in may have made its log and not yet written the line: read it anew each time.
    const auto logged = [&browser] {
        QFile log(browser + QStringLiteral(".log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    };
    QTRY_VERIFY(logged().endsWith(u'\n'));
    // Wine hands the started program its path quoted once it has searched for it; Windows hands
    // on the line as written.
    const QString received =
        RunsUnderWine() ? u'"' + QDir::toNativeSeparators(browser) + u'"' + arguments : commandLine;
    QCOMPARE(logged(), received + u'\n');

    QVERIFY_THROWS_EXCEPTION(platform::RuntimeError,
                             platform::StartCommandLine(root.filePath(QStringLiteral("none.exe"))));
}

QTEST_MAIN(TestPlatformRuntime)
#include "test_platform_runtime.moc"
