#pragma once
// The user's own choices that outlive a run — the folders each kind of dialog last showed, the
// recent fast files, how incoming sounds are prepared — in one file of the user's:
// $XDG_CONFIG_HOME/yowlpad/settings.ini, else ~/.config/yowlpad/settings.ini. The game's
// registry store stays apart: it stands for the machine, these are the user's.
#include <QSettings>
#include <QString>

#include <memory>

namespace yp {

// Where the settings file is, decided afresh on every call so that a test (or a user who
// changes XDG_CONFIG_HOME) is never handed another home's file.
QString userSettingsPath();

// The settings, opened over that file. Changes are written when the object goes away.
std::unique_ptr<QSettings> userSettings();

} // namespace yp
