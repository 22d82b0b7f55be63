#include "tests/support/clirun.hpp"

#include "tests/support/ordinaryuser.hpp"
#include "tests/support/tempdir.hpp"

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace yp::test {

namespace {

// Waits for `pid` until `deadline`; returns whether it ended, with its status.
bool waitUntil(pid_t pid, std::chrono::steady_clock::time_point deadline, int& status) {
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return true;
        if (r < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
}

} // namespace

CliRun runCli(const std::vector<std::string>& args, const std::string& workDir, unsigned boundSeconds) {
    const char* cli = std::getenv("YOWLPAD_CLI");
    if (!cli || !*cli) throw std::runtime_error("YOWLPAD_CLI is not set");
    if (boundSeconds == 0) boundSeconds = kCliBoundSeconds;
    TempDir capture;
    const std::string outPath = capture.file("stdout"), errPath = capture.file("stderr");

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(cli));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(boundSeconds);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::setpgid(0, 0);  // its own group, so a kill reaches whatever it started
        const int o = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(127);
        if (!workDir.empty() && ::chdir(workDir.c_str()) != 0) ::_exit(127);
        keepOrdinaryUserAcrossExec();
        ::execv(cli, argv.data());
        ::_exit(127);
    }
    ::setpgid(pid, pid);  // also here, so the group exists whichever of the two runs first
    CliRun run;
    int status = 0;
    if (!waitUntil(pid, deadline, status)) {
        run.hung = true;
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.out = capture.read("stdout");
    run.err = capture.read("stderr");
    return run;
}

} // namespace yp::test
