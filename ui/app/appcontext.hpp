#pragma once
// What every window of the program shares: the desktop services, the program file and
// folder, the activity log, the interface sounds, the game session (the folders, catalogue,
// open fast file, selected sound and patch) with its Qt signals, and the windows themselves
// (each created once at start-up and kept to the end). Window tests build one around doubles.

#include "game/gamesession.hpp"
#include "game/places.hpp"
#include "skin/interfacesound.hpp"
#include "ui/game/sessionsignals.hpp"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace yp {

class Dialogs;
class SoundService;
class Registry;
class Shell;
class SkinnedFace;

class Tsplash;
class Tmainform;
class Tcrpatchform;
class Treplaceform;
class Tavpdirdlg;
class Tabout;
class Tlogform;
class Tpatchmgr;
class TSkinform;
class TZentrova_Yowlpad;
class Tnewffl;
class Tpropform;

// The windows, filled in as they are created; a window not yet created is null.
struct Windows {
    Tsplash* splash = nullptr;
    Tmainform* mainform = nullptr;
    Tcrpatchform* crpatchform = nullptr;
    Treplaceform* replaceform = nullptr;
    Tavpdirdlg* avpdirdlg = nullptr;
    Tabout* about = nullptr;
    Tlogform* logform = nullptr;
    Tpatchmgr* patchmgr = nullptr;
    TSkinform* skinform = nullptr;
    TZentrova_Yowlpad* marker = nullptr;
    Tnewffl* newffl = nullptr;
    Tpropform* propform = nullptr;
};

class AppContext {
public:
    AppContext(Dialogs& dialogs, SoundService& sound, Registry& registry, Shell& shell, QString programFile);
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    Dialogs& dialogs() const { return dialogs_; }
    SoundService& sound() const { return sound_; }
    Registry& registry() const { return registry_; }
    Shell& shell() const { return shell_; }

    // The program file's full path, and its folder with a trailing '/'.
    const QString& programFile() const { return programFile_; }
    QString programFolder() const;
    // Where the program's own files are read and written: beside it in the build tree, the
    // user's folders and share/yowlpad when installed.
    const Places& places() const { return places_; }
    // The path of one of the program's own files (a help page), found in the places' read
    // folders.
    QString dataFile(const QString& name) const;

    // Appends one line to the activity log. Lines logged before the log window exists are
    // kept and handed to it when it arrives.
    void AppendLog(const QString& line);
    void logWindowCreated();

    // The state the windows share: folders, catalogue, the open fast file, the patch.
    GameSession& session() { return session_; }
    // The session's changes as signals; its log lines go to the activity log.
    SessionSignals& sessionSignals() { return sessionSignals_; }

    InterfaceSounds& interfaceSounds() { return interfaceSounds_; }
    void PlayInterfaceSound(const QString& fileName);
    QString InterfaceSoundFolder() const;

    // Tells the application to terminate: the message loop ends, nothing is saved.
    void terminate() const;
    std::function<void()> onTerminate;

    // The name of the activation endpoint the marker window listens on.
    QString activationName;

    Windows windows;
    // The main window as the skin selector may use it; null before the main window exists.
    SkinnedFace* skinnedFace() const;
    // The main window as the windows that hide it while they are shown use it: null before it
    // exists.
    QWidget* mainWindow() const;

private:
    Dialogs& dialogs_;
    SoundService& sound_;
    Registry& registry_;
    Shell& shell_;
    QString programFile_;
    Places places_;
    InterfaceSounds interfaceSounds_;
    GameSession session_;
    SessionSignals sessionSignals_{session_};
    QStringList pendingLog_;
};

} // namespace yp
