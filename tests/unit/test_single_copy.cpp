// The single-copy mark when the session has no runtime folder (su, sudo, cron): it stays where no
// other user can hold it or redirect it.

#include "platform/os/single_copy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kOtherUser = 65534;

QString UserName() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

}  // namespace

class TestSingleCopy : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void otherUsersCannotBlockOrRedirect_data();
    void otherUsersCannotBlockOrRedirect();
    void stillOneCopyWithoutARuntimeFolder();

  private:
    QTemporaryDir* temp_ = nullptr;
    QByteArray tmpdirBefore_ = qgetenv("TMPDIR");
};

void TestSingleCopy::init() {
    temp_ = new QTemporaryDir;
    QVERIFY(temp_->isValid());
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(temp_->path()));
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
    QTest::newRow("another user made the private folder's name") << "squatted";
}

void TestSingleCopy::otherUsersCannotBlockOrRedirect() {
    QFETCH(QString, planted);
    if (::geteuid() != 0)
        QSKIP("making folders and files of another user needs root");

    // Another user made Qt's runtime folder for us first; Qt refuses to use it.
    const QDir temp(temp_->path());
    const QByteArray qtRuntime = QFile::encodeName(temp.filePath("runtime-" + UserName()));
    QCOMPARE(::mkdir(qtRuntime.constData(), 0700), 0);
    QCOMPARE(::chown(qtRuntime.constData(), kOtherUser, kOtherUser), 0);

    const QByteArray shared = QFile::encodeName(temp.filePath("chengling.lock"));
    const QByteArray target = QFile::encodeName(temp.filePath("target"));
    int held = -1;
    if (planted == u"held") {
        held = ::open(shared.constData(), O_RDWR | O_CREAT, 0644);
        QVERIFY(held >= 0);
        QCOMPARE(::fchown(held, kOtherUser, kOtherUser), 0);
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
    } else if (planted == u"link") {
        QCOMPARE(::symlink(target.constData(), shared.constData()), 0);
    } else {
        const QByteArray squatted =
            QFile::encodeName(temp.filePath(QStringLiteral("chengling-%1").arg(::geteuid())));
        QCOMPARE(::mkdir(squatted.constData(), 0777), 0);
        QCOMPARE(::chown(squatted.constData(), kOtherUser, kOtherUser), 0);
    }
    const QStringList before = temp.entryList(QDir::AllEntries | QDir::System | QDir::Hidden);

    {
        platform::SingleCopyLock lock;
        QVERIFY2(lock.Acquire(QStringLiteral("chengling")), "another user kept the program out");
        QVERIFY2(!QFileInfo::exists(QFile::decodeName(target)), "the planted link was followed");
        if (planted != u"squatted") {
            // Still one copy only, marked in a file of this user's own folder.
            platform::SingleCopyLock second;
            QVERIFY(!second.Acquire(QStringLiteral("chengling")));
            struct stat info {};
            const QString own = QStringLiteral("chengling-%1/chengling.lock").arg(::geteuid());
            QCOMPARE(::lstat(QFile::encodeName(temp.filePath(own)).constData(), &info), 0);
            QCOMPARE(info.st_mode & 07777, mode_t(0600));
            QCOMPARE(info.st_uid, ::geteuid());
        } else {
            QVERIFY(QDir(temp.filePath(QStringLiteral("chengling-%1").arg(::geteuid())))
                        .isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden |
                                 QDir::NoDotAndDotDot));
            QCOMPARE(temp.entryList(QDir::AllEntries | QDir::System | QDir::Hidden), before);
        }
    }
    if (held >= 0)
        ::close(held);
}

void TestSingleCopy::stillOneCopyWithoutARuntimeFolder() {
    platform::SingleCopyLock first;
    platform::SingleCopyLock second;
    QVERIFY(first.Acquire(QStringLiteral("chengling")));
    QVERIFY(!second.Acquire(QStringLiteral("chengling")));
}

QTEST_GUILESS_MAIN(TestSingleCopy)
#include "test_single_copy.moc"
