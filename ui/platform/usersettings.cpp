/*
 * Resolves the settings path afresh on each call, treating an empty or relative XDG_CONFIG_HOME as
 * unset, and opens an INI-format QSettings over it for the caller to own.
 */
#include "ui/platform/usersettings.hpp"

#include <QDir>

namespace yp {

QString userSettingsPath() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config)) config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/yowlpad/settings.ini");
}

std::unique_ptr<QSettings> userSettings() {
    return std::make_unique<QSettings>(userSettingsPath(), QSettings::IniFormat);
}

} // namespace yp
