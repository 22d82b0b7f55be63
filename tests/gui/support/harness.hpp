#pragma once
// A program folder in a temporary folder and an AppContext wired to the doubles, for window
// tests. `terminations` counts the times the application was told to terminate.
// Unless a registry is given, the game is installed as far as the in-memory registry knows:
// its key names `gameFolder` (avp.exe and an empty catalogue in fastfile/), so showing the
// main window finds it without asking anyone.

#include "tests/gui/support/doubles.hpp"
#include "tests/support/tempdir.hpp"
#include "ui/app/appcontext.hpp"

#include <QString>
#include <memory>

namespace yp::test {

class Harness {
public:
    // `registry` replaces the in-memory one (for tests of the store file); not owned.
    explicit Harness(Registry* registry = nullptr);

    // Writes `bytes` under the program folder (e.g. "snd/zoom.wav").
    QString writeProgramFile(const QString& name, std::string_view bytes = "RIFF") const;
    // Takes the game's key out of the in-memory registry (before any window is created).
    void uninstallGame();

    TempDir dir;
    QString gameFolder;
    ScriptedDialogs dialogs;
    RecordingSound sound;
    RecordingShell shell;
    MemoryRegistry memoryRegistry;
    std::unique_ptr<AppContext> ctx;
    int terminations = 0;
};

// An activation endpoint name of this test process's own, so tests running side by side
// never meet each other's.
QString uniqueActivationName();

} // namespace yp::test
