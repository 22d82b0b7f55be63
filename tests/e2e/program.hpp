#pragma once
// The built yowlpad, installed afresh for one test and run as a child process on a given X
// display. Everything it reads and writes lives under one temporary folder: its own program
// folder (a copy of the executable, the interface sounds, the skins and the help pages, with
// an override file pointing at the game), a demo game folder, and a home with the registry
// store, the config folder, the runtime and socket folder, and the sound device's output.
// The user's own files are never looked at.
#include "tests/support/tempdir.hpp"
#include "tests/support/readfile.hpp"

#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace yp::e2e {

class Installation {
public:
    Installation();

    std::string root;            // the temporary folder holding everything below
    std::string programFolder;   // no trailing '/'
    std::string gameFolder;      // the demo game
    std::string fastFileFolder;  // gameFolder + "/fastfile"
    std::string wavFolder;       // the demo game's loose WAVs
    std::string homeFolder;      // HOME, XDG_CONFIG_HOME below it
    std::string registryFile;    // the registry store
    std::string runtimeFolder;   // XDG_RUNTIME_DIR and TMPDIR: local sockets are made here
    std::string audioFile;       // what the disk sound device plays into
    std::string outFolder;       // for the files a test has the program write
    std::string logFile;         // the program's stdout and stderr

    // Replaces the copied program folder with the build installed into `prefix` below the
    // root (bin/yowlpad, share/yowlpad): the program then runs as an installed copy, its
    // override file in the user's data folder ($HOME/.local/share/yowlpad). Returns the prefix.
    std::string installFromBuild();

    // Variables added to the program's environment (e.g. for the test companion); one named
    // like a variable set above replaces it.
    std::vector<std::pair<std::string, std::string>> extraEnvironment;

    // The whole environment the program starts with.
    std::vector<std::string> environment(const std::string& display) const;

private:
    test::TempDir dir_;
};

// The folder of the build, where yowlpad and its staged files are.
std::string buildFolder();

class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Starts the installed copy with `args`; false with the reason in `why`.
    bool start(const Installation& inst, const std::string& display, const std::vector<std::string>& args,
               std::string& why);
    bool running();
    // The exit code once the program has ended by itself within `timeoutMs` (-1 for a signal).
    std::optional<int> waitExit(int timeoutMs);
    // Ends it by its pid, if it still runs.
    void stop();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

using test::readFile;
bool fileExists(const std::string& path);

} // namespace yp::e2e
