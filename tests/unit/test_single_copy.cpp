// The single-copy mark: one place per user whatever the environment says (a runtime folder or
// none, as under su and sudo; any TMPDIR), and without a session's runtime folder (cron) one where
// no other user can hold it or redirect it.

#include "platform/core/runtime_error.h"
#include "platform/os/single_copy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kOtherUser = 65534;

// The environment a copy is started with: a runtime folder ("" for none) and a TMPDIR.
struct Started {
    QString runtime;
    QString tmpdir;
};

}  // namespace

Q_DECLARE_METATYPE(Started)

class TestSingleCopy : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void otherUsersCannotBlockOrRedirect_data();
    void otherUsersCannotBlockOrRedirect();
    void unsafeMarkFolderKeepsEveryCopyOut_data();
    void unsafeMarkFolderKeepsEveryCopyOut();
    void stillOneCopyWithoutARuntimeFolder();
    void oneMarkWhateverTheEnvironmentSays_data();
    void oneMarkWhateverTheEnvironmentSays();

  private:
    // The machine's /run/user and /tmp, as the test's own folders.
    platform::MarkFolders Folders() const {
        return {QFile::encodeName(temp_->filePath(QStringLiteral("run"))),
                QFile::encodeName(temp_->filePath(QStringLiteral("tmp")))};
    }
    QString SessionFolder() const {
        return temp_->filePath(QStringLiteral("run/%1").arg(::geteuid()));
    }

    QTemporaryDir* temp_ = nullptr;
    QByteArray tmpdirBefore_ = qgetenv("TMPDIR");
};

void TestSingleCopy::init() {
    temp_ = new QTemporaryDir;
    QVERIFY(temp_->isValid());
    QVERIFY(QDir(temp_->path()).mkpath(QStringLiteral("run")));
    QVERIFY(QDir(temp_->path()).mkpath(QStringLiteral("tmp")));
    qunsetenv("XDG_RUNTIME_DIR");
}

void TestSingleCopy::cleanup() {
    if (tmpdirBefore_.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmpdirBefore_);
    delete temp_;
    temp_ = nullptr;
}

void TestSingleCopy::otherUsersCannotBlockOrRedirect_data() {
    QTest::addColumn<QString>("planted");

    QTest::newRow("another user holds the shared lock") << "held";
    QTest::newRow("a link planted at the shared lock") << "link";
}

void TestSingleCopy::otherUsersCannotBlockOrRedirect() {
    QFETCH(QString, planted);
    if (::geteuid() != 0)
        QSKIP("making folders and files of another user needs root");

    // Another user made the session's runtime folder for us first, and put a held mark or a link
    // in it.
    const QDir temp(temp_->path() + QStringLiteral("/tmp"));
    const QByteArray session = QFile::encodeName(SessionFolder());
    QCOMPARE(::mkdir(session.constData(), 0700), 0);
    QCOMPARE(::chown(session.constData(), kOtherUser, kOtherUser), 0);

    const QByteArray shared = session + "/chengling.lock";
    const QByteArray target = QFile::encodeName(temp.filePath("target"));
    int held = -1;
    if (planted == u"held") {
        held = ::open(shared.constData(), O_RDWR | O_CREAT, 0644);
        QVERIFY(held >= 0);
        QCOMPARE(::fchown(held, kOtherUser, kOtherUser), 0);
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
    } else {
        QCOMPARE(::symlink(target.constData(), shared.constData()), 0);
    }
    const QStringList before = temp.entryList(QDir::AllEntries | QDir::System | QDir::Hidden);

    {
        platform::SingleCopyLock lock(Folders());
        QVERIFY2(lock.Acquire(QStringLiteral("chengling")), "another user kept the program out");
        QVERIFY2(!QFileInfo::exists(QFile::decodeName(target)), "the planted link was followed");
        // Still one copy only, marked in a file of this user's own folder.
        platform::SingleCopyLock second(Folders());
        QVERIFY(!second.Acquire(QStringLiteral("chengling")));
        struct stat info {};
        const QString own = QStringLiteral("chengling-%1/chengling.lock").arg(::geteuid());
        QCOMPARE(::lstat(QFile::encodeName(temp.filePath(own)).constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0600));
        QCOMPARE(info.st_uid, ::geteuid());
    }
    if (held >= 0)
        ::close(held);
}

void TestSingleCopy::unsafeMarkFolderKeepsEveryCopyOut_data() {
    QTest::addColumn<QString>("folder");

    QTest::newRow("made first by another user") << "another user's";
    QTest::newRow("open to every user") << "mode 777";
    QTest::newRow("open to the group") << "mode 770";
    QTest::newRow("a link to a private folder") << "link";
}

// The mark's folder is taken by one that is not this user's alone: another user may hold the mark
// in it, or see or move it. No copy runs then, not even the first, and the teacher is told which
// folder to remove; nothing is made or changed.
void TestSingleCopy::unsafeMarkFolderKeepsEveryCopyOut() {
    QFETCH(QString, folder);
    const QDir temp(temp_->path() + QStringLiteral("/tmp"));
    const QString name = temp.filePath(QStringLiteral("chengling-%1").arg(::geteuid()));
    const QByteArray path = QFile::encodeName(name);
    if (folder == u"another user's") {
        if (::geteuid() != 0)
            QSKIP("making a folder of another user needs root");
        QCOMPARE(::mkdir(path.constData(), 0700), 0);
        QCOMPARE(::chown(path.constData(), kOtherUser, kOtherUser), 0);
    } else if (folder == u"link") {
        const QByteArray target = QFile::encodeName(temp.filePath(QStringLiteral("private")));
        QCOMPARE(::mkdir(target.constData(), 0700), 0);
        QCOMPARE(::symlink(target.constData(), path.constData()), 0);
    } else {
        QCOMPARE(::mkdir(path.constData(), 0700), 0);
        QCOMPARE(::chmod(path.constData(), folder == u"mode 777" ? 0777 : 0770), 0);
    }
    const auto contents = [&temp] {
        QStringList all;
        for (const QFileInfo& entry : QDir(temp).entryInfoList(
                 QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
            all << entry.fileName() + QString::number(entry.permissions()) +
                       QString::number(entry.ownerId());
            if (entry.isDir() && !entry.isSymLink())
                all << QDir(entry.filePath())
                           .entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                      QDir::NoDotAndDotDot);
        }
        return all;
    };
    const QStringList before = contents();

    for (int copy = 0; copy < 2; ++copy) {
        platform::SingleCopyLock lock(Folders());
        try {
            lock.Acquire(QStringLiteral("chengling"));
            QFAIL("a copy ran beside a mark folder that is not the user's alone");
        } catch (const platform::RuntimeError& failure) {
            QVERIFY2(failure.message().contains(name), qPrintable(failure.message()));
        }
    }
    QCOMPARE(contents(), before);
}

void TestSingleCopy::stillOneCopyWithoutARuntimeFolder() {
    platform::SingleCopyLock first(Folders());
    platform::SingleCopyLock second(Folders());
    QVERIFY(first.Acquire(QStringLiteral("chengling")));
    QVERIFY(!second.Acquire(QStringLiteral("chengling")));
}

void TestSingleCopy::oneMarkWhateverTheEnvironmentSays_data() {
    QTest::addColumn<bool>("session");  // the system keeps a runtime folder for the user
    QTest::addColumn<Started>("first");
    QTest::addColumn<Started>("second");

    // "session" and "open" stand for the user's session folder and a folder open to everyone.
    QTest::newRow("from the desktop, then through sudo (no runtime folder)")
        << true << Started{"session", "a"} << Started{"", "a"};
    QTest::newRow("through su, which keeps a runtime folder that is not the user's")
        << true << Started{"open", "a"} << Started{"session", "a"};
    QTest::newRow("no session, another TMPDIR") << false << Started{"", "a"} << Started{"", "b"};
    QTest::newRow("no session, TMPDIR unset") << false << Started{"", "a"} << Started{"", ""};
}

// Copies started from the desktop, from su or sudo, or with another TMPDIR find one mark.
void TestSingleCopy::oneMarkWhateverTheEnvironmentSays() {
    QFETCH(bool, session);
    QFETCH(Started, first);
    QFETCH(Started, second);
    if (session)
        QVERIFY(QDir().mkpath(SessionFolder()) && ::chmod(qPrintable(SessionFolder()), 0700) == 0);
    const QString open = temp_->filePath(QStringLiteral("open"));
    QVERIFY(QDir().mkpath(open) && ::chmod(qPrintable(open), 0777) == 0);
    const auto startWith = [&](const Started& started) {
        const QString runtime = started.runtime == u"session" ? SessionFolder()
                                : started.runtime == u"open"  ? open
                                                              : QString();
        if (runtime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        if (started.tmpdir.isEmpty()) {
            qunsetenv("TMPDIR");
        } else {
            const QString tmpdir = temp_->filePath(QStringLiteral("tmpdir-") + started.tmpdir);
            QVERIFY(QDir().mkpath(tmpdir));
            qputenv("TMPDIR", QFile::encodeName(tmpdir));
        }
    };

    platform::SingleCopyLock firstCopy(Folders());
    startWith(first);
    QVERIFY(firstCopy.Acquire(QStringLiteral("chengling")));
    platform::SingleCopyLock secondCopy(Folders());
    startWith(second);
    QVERIFY2(!secondCopy.Acquire(QStringLiteral("chengling")), "two copies ran");
}

QTEST_GUILESS_MAIN(TestSingleCopy)
#include "test_single_copy.moc"
