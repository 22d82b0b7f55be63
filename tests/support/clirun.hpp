#pragma once
// Runs yowlpad-cli (the path in $YOWLPAD_CLI) as a separate process, the way a user or a
// script would, and captures what it printed and how it ended. Every run is bounded: a
// program still running at its bound is killed, so a hang fails one test instead of blocking
// the whole run.
#include "tests/support/scopedenv.hpp"
#include "tests/support/tempdir.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace yp::test {

struct CliRun {
    int exitCode = -1;    // -1 when it did not exit normally
    int signal = 0;       // the signal that ended it, if one did (SIGKILL too when it hung)
    bool hung = false;    // still running at its bound, and killed
    bool killed = false;  // still running when runCliKilledAfter's moment came, and killed then
    std::chrono::microseconds elapsed{0};  // from its start until it ended
    std::string out;      // stdout
    std::string err;      // stderr
};

// The bound of a run that names none: far beyond any command on the tests' small files.
inline constexpr unsigned kCliBoundSeconds = 60;

// `args` are the arguments after the program name; the program runs in `workDir` when given.
// It is killed (with anything it started) once it has run for `boundSeconds`.
CliRun runCli(const std::vector<std::string>& args, const std::string& workDir = "",
              unsigned boundSeconds = kCliBoundSeconds);

// Another program (found on PATH, as a shell would) run the same way: a real tool that makes a
// test's input or measures its output. Exit code 127 when it cannot be started.
CliRun runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& workDir = "",
                  unsigned boundSeconds = kCliBoundSeconds);

// The same run, killed with SIGKILL (with anything it started) `after` its start, as a crash or
// a user's kill would end it wherever it is. A program that ends before then is left alone.
CliRun runCliKilledAfter(const std::vector<std::string>& args, std::chrono::microseconds after,
                         const std::string& workDir = "");

// yowlpad-cli copied into a folder of its own for as long as this lives, and $YOWLPAD_CLI
// pointing at the copy: an override file beside the built program (./run.sh leaves one there for
// the demo game) would decide before every other place the command looks for the game.
class CliCopy {
public:
    CliCopy();

private:
    TempDir dir_;
    std::optional<ScopedEnv> env_;
};

} // namespace yp::test
