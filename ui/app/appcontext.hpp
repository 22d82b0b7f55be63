#pragma once
// What every window of the program shares: the desktop services, the program file and
// folder, the activity log, the interface sounds, the skin in use, and the game session (the
// folders, catalogue, open fast file, selected sound and patch) with its Qt signals. No window
// is reached through it: the application wires the windows to each other with signals.
// Window tests build one around doubles.

#include "game/gamesession.hpp"
#include "game/places.hpp"
#include "skin/interfacesound.hpp"
#include "skin/skinfile.hpp"
#include "ui/game/sessionsignals.hpp"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class QWidget;

namespace yp {

class Dialogs;
class SoundService;
class Registry;
class Shell;

// The activity log as the windows write it: every line goes to whoever listens (the log window,
// once the application has created it); lines written while nobody listens are kept and
// handed over with takeWaiting().
class ActivityLog : public QObject {
    Q_OBJECT
public:
    void append(const QString& line);
    QStringList takeWaiting() { return std::exchange(waiting_, {}); }

signals:
    void appended(const QString& line);

private:
    QStringList waiting_;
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
    void AppendLog(const QString& line) { log_.append(line); }
    ActivityLog& activityLog() { return log_; }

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

    // The skin in use: its name (changed by the skin selector as entries are clicked) and
    // whether the program started on the default skin (set once, as the main window applies
    // the stored skin).
    SkinState& skin() { return skin_; }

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
    ActivityLog log_;
    SkinState skin_;
};

} // namespace yp
