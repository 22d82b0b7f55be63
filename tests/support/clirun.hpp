#pragma once
// Runs yowlpad-cli (the path in $YOWLPAD_CLI) as a separate process, the way a user or a
// script would, and captures what it printed and how it ended.
#include <string>
#include <vector>

namespace yp::test {

struct CliRun {
    int exitCode = -1;    // -1 when it did not exit normally
    int signal = 0;       // the signal that ended it, if one did (SIGALRM: it ran past its bound)
    std::string out;      // stdout
    std::string err;      // stderr
};

// `args` are the arguments after the program name; the program runs in `workDir` when given.
// With `hangSeconds` > 0 the system ends the program by SIGALRM once it runs that long, so a
// hang fails a test instead of blocking the run.
CliRun runCli(const std::vector<std::string>& args, const std::string& workDir = "", unsigned hangSeconds = 0);

} // namespace yp::test
