#include "scratch_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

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

}  // namespace

struct ScratchSettings::Place {
    SavedVariable home{"XDG_CONFIG_HOME"};
    SavedVariable dirs{"XDG_CONFIG_DIRS"};
    QTemporaryDir user;
    QTemporaryDir system;
    QString name;

    QString FolderOf(QSettings::Scope scope) const {
        return (scope == QSettings::UserScope ? user : system).path() + u'/' +
               name.section(u'/', 0, 0);
    }
    QString FileOf(QSettings::Scope scope) const {
        return FolderOf(scope) + u'/' + name.section(u'/', 1) + QStringLiteral(".conf");
    }
};

ScratchSettings::ScratchSettings(const QString& organisation, const QString& application)
    : place_(std::make_unique<Place>()) {
    place_->name = organisation + u'/' + application;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(place_->user.path()));
    // A missing first folder must not hide the next.
    qputenv("XDG_CONFIG_DIRS", "/nonexistent:" + QFile::encodeName(place_->system.path()));
}

ScratchSettings::~ScratchSettings() = default;

bool ScratchSettings::IsValid() const {
    return place_->user.isValid() && place_->system.isValid();
}

bool ScratchSettings::Put(QSettings::Scope scope, const QString& key, const QVariant& value) {
    if (!QDir().mkpath(place_->FolderOf(scope)))
        return false;
    QSettings settings(place_->FileOf(scope), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Other"), 1);
    if (value.isValid())
        settings.setValue(key, value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool ScratchSettings::Block(QSettings::Scope scope, Blocker blocker) {
    if (!QDir().mkpath(place_->FolderOf(scope)))
        return false;
    const QString path = place_->FileOf(scope);
    if (blocker == Blocker::Folder)
        return QDir().mkpath(path);
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}
