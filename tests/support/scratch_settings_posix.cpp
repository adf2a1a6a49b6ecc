#include "scratch_settings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An environment variable, put back as it was when this goes.
class SavedVariable {
  public:
    explicit SavedVariable(const char* name)
        : name_(name), value_(qgetenv(name)), set_(qEnvironmentVariableIsSet(name)) {}
    ~SavedVariable() {
        if (set_)
            qputenv(name_, value_);
        else
            qunsetenv(name_);
    }

  private:
    const char* name_;
    QByteArray value_;
    bool set_;
};

// The user nobody: neither this process's user nor root.
constexpr uid_t kOtherUser = 65534;

// The administrator's folder is built into the program. The test gets a copy of its own (as root):
// a private mount namespace with an empty tmpfs over the folder, seen by this process alone and
// gone with it. The namespace can only be entered while the process has one thread, and the
// tmpfs is mounted only once nothing mounted here can show in the system's namespace.
bool OwnSystemFolder() {
    static const bool own = ::unshare(CLONE_NEWNS) == 0 &&
                            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                            ::mount("chengling-test", CHENGLING_SYSTEM_CONFIG_DIR, "tmpfs",
                                    MS_NOSUID | MS_NODEV, "mode=0755") == 0;
    return own;
}

}  // namespace

struct ScratchSettings::Store {
    SavedVariable home{"XDG_CONFIG_HOME"};
    QTemporaryDir user;
    QString name;

    QString FolderOf(Place place) const {
        const QString root =
            place == Place::User ? user.path() : QStringLiteral(CHENGLING_SYSTEM_CONFIG_DIR);
        return root + u'/' + name.section(u'/', 0, 0);
    }
    QString FileOf(Place place) const {
        return FolderOf(place) + u'/' + name.section(u'/', 1) + QStringLiteral(".conf");
    }
};

ScratchSettings::ScratchSettings(const QString& organisation, const QString& application)
    : store_(std::make_unique<Store>()) {
    store_->name = organisation + u'/' + application;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(store_->user.path()));
}

ScratchSettings::~ScratchSettings() {
    if (OwnSystemFolder())
        QDir(store_->FolderOf(Place::Machine)).removeRecursively();
}

bool ScratchSettings::IsValid() const {
    return store_->user.isValid();
}

bool ScratchSettings::Has(Place place) const {
    switch (place) {
        case Place::Policy:
            return false;
        case Place::Machine:
            return OwnSystemFolder();
        case Place::User:
            return true;
    }
    return false;
}

bool ScratchSettings::Put(Place place, const QString& key, const QString& value) {
    if (!QDir().mkpath(store_->FolderOf(place)))
        return false;
    QSettings settings(store_->FileOf(place), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Other"), 1);
    if (!value.isNull())
        settings.setValue(key, value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool ScratchSettings::PutSpoilt(Place place, const QString& key, Spoilt how, const QString& value) {
    if (!QDir().mkpath(store_->FolderOf(place)))
        return false;
    const QByteArray path = QFile::encodeName(store_->FileOf(place));
    switch (how) {
        case Spoilt::Folder:
            return QDir().mkpath(store_->FileOf(place));
        case Spoilt::Pipe:
            return ::mkfifo(path.constData(), 0600) == 0;
        case Spoilt::OtherUsersFile:
            return Put(place, key, value) && ::chown(path.constData(), kOtherUser, kOtherUser) == 0;
        case Spoilt::Number:
        case Spoilt::Bytes:
        case Spoilt::List:
            break;
    }
    return false;
}
