#pragma once

// A FAT or exFAT file system in an image file, mounted through FUSE as a USB stick may be: for the
// settings tool on file systems without owners, modes or hard links, and on storage that stops
// answering (its FUSE daemon stopped, or its answers held back). Needs root, /dev/fuse, and the
// Debian packages dosfstools and fusefat, or exfatprogs and exfat-fuse (which wants a loop device).

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <signal.h>
#include <unistd.h>

class FuseDisk {
  public:
    enum class Kind { Fat, Exfat };

    explicit FuseDisk(Kind kind) : kind_(kind) {
        if (::geteuid() != 0) {
            problem_ = QStringLiteral("mounting a file system needs root");
            return;
        }
        if (!QFile::exists(QStringLiteral("/dev/fuse"))) {
            problem_ = QStringLiteral("no /dev/fuse here (a container started without it)");
            return;
        }
        const QString format =
            kind == Kind::Fat ? QStringLiteral("mkfs.vfat") : QStringLiteral("mkfs.exfat");
        const QString daemon =
            kind == Kind::Fat ? QStringLiteral("fusefat") : QStringLiteral("mount.exfat-fuse");
        for (const QString& program : {format, daemon}) {
            if (QStandardPaths::findExecutable(program).isEmpty() &&
                QStandardPaths::findExecutable(
                    program, {QStringLiteral("/sbin"), QStringLiteral("/usr/sbin")})
                    .isEmpty()) {
                problem_ = QStringLiteral(
                               "%1 is missing (dosfstools, fusefat, exfatprogs, "
                               "exfat-fuse)")
                               .arg(program);
                return;
            }
        }
        image_ = folder_.filePath(QStringLiteral("disk.img"));
        mountPoint_ = folder_.filePath(QStringLiteral("disk"));
        QFile image(image_);
        if (!image.open(QIODevice::WriteOnly) || !image.resize(8 << 20) ||
            !QDir(folder_.path()).mkdir(QStringLiteral("disk"))) {
            problem_ = QStringLiteral("cannot make the image in %1").arg(folder_.path());
            return;
        }
        image.close();
        if (Quiet(format, {image_}) != 0) {
            problem_ = format + QStringLiteral(" failed");
            return;
        }
        if (kind == Kind::Exfat) {
            QProcess attach;
            attach.start(QStringLiteral("losetup"),
                         {QStringLiteral("-f"), QStringLiteral("--show"), image_});
            attach.waitForFinished(30000);
            device_ = QString::fromLocal8Bit(attach.readAllStandardOutput()).trimmed();
            if (attach.exitCode() != 0 || device_.isEmpty()) {
                problem_ = QStringLiteral("no loop device for exfat-fuse: %1")
                               .arg(QString::fromLocal8Bit(attach.readAllStandardError()));
                return;
            }
        }
        Mount();
    }

    ~FuseDisk() {
        Unmount();
        if (!device_.isEmpty())
            Quiet(QStringLiteral("losetup"), {QStringLiteral("-d"), device_});
    }

    FuseDisk(const FuseDisk&) = delete;
    FuseDisk& operator=(const FuseDisk&) = delete;

    // Why the disk is not there; empty when it is.
    QString problem() const { return problem_; }
    QString path() const { return mountPoint_; }
    QString filePath(const QString& name) const { return mountPoint_ + u'/' + name; }

    // Mounted anew: what is seen now was on the image.
    bool Remount() {
        Unmount();
        Mount();
        return problem_.isEmpty();
    }

    enum class Stall {
        Stopped,  // the storage takes no request: a process waiting on it can still be killed
        Holding,  // it took the request and gives no answer: the process waits in the system
    };

    // The storage stops answering; false (with the reason in problem()) when it cannot be made
    // to. Holding needs strace, which delays the daemon's answers.
    bool StopAnswering(Stall how) {
        if (how == Stall::Stopped) {
            ::kill(pid_t(daemon_->processId()), SIGSTOP);
            stopped_ = true;
            return true;
        }
        delaying_ = std::make_unique<QProcess>();
        delaying_->setProcessChannelMode(QProcess::MergedChannels);
        delaying_->start(QStringLiteral("strace"),
                         {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                          QStringLiteral("trace=writev"), QStringLiteral("-e"),
                          QStringLiteral("inject=writev:delay_enter=600000000"),
                          QStringLiteral("-p"), QString::number(daemon_->processId())});
        // strace says when it is attached, on standard error.
        delaying_->waitForStarted();
        QElapsedTimer waited;
        waited.start();
        bool attached = false;
        while (!attached && delaying_->state() == QProcess::Running && waited.elapsed() < 10000) {
            delaying_->waitForReadyRead(100);
            attached = delaying_->readAll().contains("attached");
        }
        if (!attached) {
            delaying_->kill();
            delaying_->waitForFinished(10000);
            problem_ = QStringLiteral("strace cannot hold the FUSE daemon's answers here");
            delaying_.reset();
            return false;
        }
        return true;
    }

    // The storage answers again.
    void Answer() {
        if (stopped_)
            ::kill(pid_t(daemon_->processId()), SIGCONT);
        stopped_ = false;
        if (delaying_) {
            delaying_->terminate();  // strace lets the daemon go on
            delaying_->waitForFinished(10000);
            delaying_.reset();
        }
    }

  private:
    static int Quiet(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(30000))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    bool Mounted() const {
        QFile table(QStringLiteral("/proc/self/mountinfo"));
        return table.open(QIODevice::ReadOnly) &&
               table.readAll().contains(' ' + QFile::encodeName(mountPoint_) + ' ');
    }

    // The daemon runs in the foreground, as this test's child, so that it can be stopped.
    void Mount() {
        daemon_ = std::make_unique<QProcess>();
        daemon_->setProcessChannelMode(QProcess::MergedChannels);
        daemon_->setStandardOutputFile(QProcess::nullDevice());
        if (kind_ == Kind::Fat) {
            // One thread (-s), whose answers strace can hold.
            daemon_->start(QStringLiteral("fusefat"),
                           {QStringLiteral("-f"), QStringLiteral("-s"), QStringLiteral("-o"),
                            QStringLiteral("rw+"), image_, mountPoint_});
        } else {
            daemon_->start(QStringLiteral("mount.exfat-fuse"),
                           {QStringLiteral("-d"), device_, mountPoint_});
        }
        QElapsedTimer waited;
        waited.start();
        while (!Mounted() && daemon_->state() != QProcess::NotRunning && waited.elapsed() < 15000)
            QTest::qWait(50);
        if (!Mounted())
            problem_ = QStringLiteral("the FUSE daemon did not mount the image");
    }

    void Unmount() {
        if (!daemon_)
            return;
        Answer();
        if (Mounted() && Quiet(QStringLiteral("umount"), {mountPoint_}) != 0)
            Quiet(QStringLiteral("umount"), {QStringLiteral("-l"), mountPoint_});
        if (!daemon_->waitForFinished(15000)) {
            daemon_->kill();
            daemon_->waitForFinished(5000);
        }
        daemon_.reset();
    }

    Kind kind_;
    QTemporaryDir folder_;
    QString image_;
    QString mountPoint_;
    QString device_;
    QString problem_;
    std::unique_ptr<QProcess> daemon_;
    std::unique_ptr<QProcess> delaying_;
    bool stopped_ = false;
};
