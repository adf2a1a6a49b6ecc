#include "scratch_settings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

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

}  // namespace

struct ScratchSettings::Store {
    SavedVariable home{"XDG_CONFIG_HOME"};
    SavedVariable dirs{"XDG_CONFIG_DIRS"};
    QTemporaryDir policy;
    QTemporaryDir machine;
    QTemporaryDir user;
    QString name;

    QString FolderOf(Place place) const {
        const QTemporaryDir& root = place == Place::Policy    ? policy
                                    : place == Place::Machine ? machine
                                                              : user;
        return root.path() + u'/' + name.section(u'/', 0, 0);
    }
    QString FileOf(Place place) const {
        return FolderOf(place) + u'/' + name.section(u'/', 1) + QStringLiteral(".conf");
    }
};

ScratchSettings::ScratchSettings(const QString& organisation, const QString& application)
    : store_(std::make_unique<Store>()) {
    store_->name = organisation + u'/' + application;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(store_->user.path()));
    // A missing first folder must not hide the next.
    qputenv("XDG_CONFIG_DIRS", "/nonexistent:" + QFile::encodeName(store_->policy.path()) + ':' +
                                   QFile::encodeName(store_->machine.path()));
}

ScratchSettings::~ScratchSettings() = default;

bool ScratchSettings::IsValid() const {
    return store_->policy.isValid() && store_->machine.isValid() && store_->user.isValid();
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
