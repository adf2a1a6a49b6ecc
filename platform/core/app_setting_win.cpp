#include "platform/core/app_setting.h"

#include <QSettings>

namespace platform {

AppSetting ReadAppSetting(const QString& organisation, const QString& application,
                          const QString& key) {
    for (const auto scope : {QSettings::UserScope, QSettings::SystemScope}) {
        QSettings settings(QSettings::NativeFormat, scope, organisation, application);
        settings.setFallbacksEnabled(false);
        if (settings.status() != QSettings::NoError)
            return {AppSetting::State::Unreadable, {}};
        if (settings.contains(key))
            return {AppSetting::State::Found, settings.value(key).toString()};
    }
    return {};
}

}  // namespace platform
