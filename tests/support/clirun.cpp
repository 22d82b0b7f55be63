#include "tests/support/clirun.hpp"

#include "tests/support/ordinaryuser.hpp"
#include "tests/support/tempdir.hpp"

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace yp::test {

namespace {

// Waits for `pid` until `deadline`; returns whether it ended, with its status. The pause between
// looks stays short, so the time a run took is known to within a few milliseconds.
bool waitUntil(pid_t pid, std::chrono::steady_clock::time_point deadline, int& status) {
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return true;
        if (r < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(2000));
    }
}

// Starts the program and waits for it until `bound`; at the bound it is killed with its group.
// A bound that is the caller's chosen moment of the kill marks the run killed, else hung.
std::string builtCli() {
    const char* cli = std::getenv("YOWLPAD_CLI");
    if (!cli || !*cli) throw std::runtime_error("YOWLPAD_CLI is not set");
    return cli;
}

CliRun runUntil(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
                std::chrono::microseconds bound, bool killIsChosen) {
    const char* cli = program.c_str();
    TempDir capture;
    const std::string outPath = capture.file("stdout"), errPath = capture.file("stderr");

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(cli));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + bound;
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::setpgid(0, 0);  // its own group, so a kill reaches whatever it started
        const int o = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(127);
        if (!workDir.empty() && ::chdir(workDir.c_str()) != 0) ::_exit(127);
        keepOrdinaryUserAcrossExec();
        ::execvp(cli, argv.data());
        ::_exit(127);
    }
    ::setpgid(pid, pid);  // also here, so the group exists whichever of the two runs first
    CliRun run;
    int status = 0;
    bool ended = false;
    if (killIsChosen) {
        // A kill meant for a moment of a short run must land at that moment: looks every
        // millisecond, and the last stretch slept to the moment itself. The program cannot end
        // unseen in that stretch and its pid be taken: unreaped, it stays a zombie of ours.
        for (;;) {
            ended = ::waitpid(pid, &status, WNOHANG) == pid;
            const auto left = deadline - std::chrono::steady_clock::now();
            if (ended || left <= std::chrono::steady_clock::duration::zero()) break;
            if (left > std::chrono::milliseconds(2)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } else {
                std::this_thread::sleep_until(deadline);
                ended = ::waitpid(pid, &status, WNOHANG) == pid;
                break;
            }
        }
    } else {
        ended = waitUntil(pid, deadline, status);
    }
    if (!ended) {
        (killIsChosen ? run.killed : run.hung) = true;
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    run.elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.out = capture.read("stdout");
    run.err = capture.read("stderr");
    return run;
}

} // namespace

CliRun runCli(const std::vector<std::string>& args, const std::string& workDir, unsigned boundSeconds) {
    if (boundSeconds == 0) boundSeconds = kCliBoundSeconds;
    return runUntil(builtCli(), args, workDir, std::chrono::seconds(boundSeconds), false);
}

CliRun runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
                  unsigned boundSeconds) {
    return runUntil(program, args, workDir, std::chrono::seconds(boundSeconds), false);
}

CliRun runCliKilledAfter(const std::vector<std::string>& args, std::chrono::microseconds after,
                         const std::string& workDir) {
    return runUntil(builtCli(), args, workDir, after, true);
}

CliCopy::CliCopy() {
    const char* built = std::getenv("YOWLPAD_CLI");
    if (!built || !*built) throw std::runtime_error("YOWLPAD_CLI is not set");
    const std::string copy = dir_.file("yowlpad-cli");
    std::filesystem::copy_file(built, copy);
    env_.emplace("YOWLPAD_CLI", copy);
}

} // namespace yp::test
