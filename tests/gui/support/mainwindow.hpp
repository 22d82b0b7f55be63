#pragma once
// The program's windows around a main window whose game folder is a temporary fixture
// folder, with the interface sounds present so the recording sound service hears them.

#include "tests/gui/support/harness.hpp"
#include "tests/support/fflbuilder.hpp"
#include "ui/mainwindow/application.hpp"

#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

namespace yp {
class Tmainform;
class Tpropform;
}

namespace yp::test {

// Three sounds of a level's fast file (drip, hum, roar) whose bytes differ everywhere, so a
// sound read from or put in the wrong place shows; all three are sounds the game plays.
std::vector<FflEntry> snd12Entries();

// Selects line `row` of the main window's sound list as a click on it would.
void select(Tmainform* main, int row);

struct MainWindowFixture {
    MainWindowFixture();
    ~MainWindowFixture();

    // Writes `bytes` into the fast-file folder and returns the full path.
    QString writeFastFile(const std::string& name, std::string_view bytes) const;
    // The activity log after its first line "Program Startup".
    QStringList log() const;
    // The lines of that log that begin with `start`.
    QStringList logLinesStarting(const QString& start) const;

    Harness h;
    std::unique_ptr<Application> app;
    Tmainform* main = nullptr;
    Tpropform* props = nullptr;
    std::string gameDir;
    std::string fastfileDir;
};

} // namespace yp::test
