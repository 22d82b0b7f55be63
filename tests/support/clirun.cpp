#include "tests/support/clirun.hpp"

#include "tests/support/tempdir.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace yp::test {

CliRun runCli(const std::vector<std::string>& args, const std::string& workDir, unsigned hangSeconds) {
    const char* cli = std::getenv("YOWLPAD_CLI");
    if (!cli || !*cli) throw std::runtime_error("YOWLPAD_CLI is not set");
    TempDir capture;
    const std::string outPath = capture.file("stdout"), errPath = capture.file("stderr");

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(cli));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int o = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(127);
        if (!workDir.empty() && ::chdir(workDir.c_str()) != 0) ::_exit(127);
        if (hangSeconds > 0) ::alarm(hangSeconds);  // kept across exec
        ::execv(cli, argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    CliRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.out = capture.read("stdout");
    run.err = capture.read("stderr");
    return run;
}

} // namespace yp::test
