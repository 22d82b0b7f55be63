// The tests' own runner of command-line programs: a run that hangs is killed at its bound
// with whatever it started, and a program started while the test keeps to permission bits
// keeps to them too. Any program stands in for yowlpad-cli here.
#include "tests/support/clirun.hpp"
#include "tests/support/ordinaryuser.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>

using namespace yp::test;

namespace {

// $YOWLPAD_CLI names `program` for the life of the object.
class CliStandIn {
public:
    explicit CliStandIn(const char* program) {
        if (const char* old = std::getenv("YOWLPAD_CLI")) old_ = old;
        ::setenv("YOWLPAD_CLI", program, 1);
    }
    ~CliStandIn() {
        if (old_)
            ::setenv("YOWLPAD_CLI", old_->c_str(), 1);
        else
            ::unsetenv("YOWLPAD_CLI");
    }

private:
    std::optional<std::string> old_;
};

// Whether process `pid` has ended (gone, or a zombie nobody has reaped yet).
bool ended(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto close = line.rfind(')');
    return close != std::string::npos && line.compare(close + 2, 1, "Z") == 0;
}

} // namespace

TEST(TestRunner, AHungProgramIsKilledWithWhatItStarted) {
    CliStandIn shell("/bin/sh");
    // The shell starts a long sleep, names it, and waits for it.
    const CliRun r = runCli({"-c", "sleep 300 & echo $!; wait"}, "", 1);
    EXPECT_TRUE(r.hung);
    EXPECT_EQ(r.signal, SIGKILL);
    EXPECT_EQ(r.exitCode, -1);
    const std::string sleeper = r.out.substr(0, r.out.find('\n'));
    ASSERT_FALSE(sleeper.empty()) << r.err;
    // Killed with its group; the system may take a moment to show it ended.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ended(sleeper) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(ended(sleeper)) << "the sleep started by the hung program still runs: " << sleeper;

    // A program that ends by itself within its bound is left alone.
    const CliRun quick = runCli({"-c", "echo done; exit 3"}, "", 30);
    EXPECT_FALSE(quick.hung);
    EXPECT_EQ(quick.signal, 0);
    EXPECT_EQ(quick.exitCode, 3);
    EXPECT_EQ(quick.out, "done\n");
}

TEST(TestRunner, AKilledRunEndsAtItsMomentWithWhatItStarted) {
    CliStandIn shell("/bin/sh");
    const auto moment = std::chrono::milliseconds(300);
    const CliRun r = runCliKilledAfter({"-c", "sleep 300 & echo $!; wait"}, moment);
    EXPECT_TRUE(r.killed);
    EXPECT_FALSE(r.hung);
    EXPECT_EQ(r.signal, SIGKILL);
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_GE(r.elapsed, moment) << "killed before its moment";
    const std::string sleeper = r.out.substr(0, r.out.find('\n'));
    ASSERT_FALSE(sleeper.empty()) << r.err;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ended(sleeper) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(ended(sleeper)) << "the sleep started by the killed program still runs: " << sleeper;

    // A program that ends before its moment is left alone, and its ending is not waited past.
    const CliRun quick = runCliKilledAfter({"-c", "echo done; exit 3"}, std::chrono::seconds(50));
    EXPECT_FALSE(quick.killed);
    EXPECT_EQ(quick.signal, 0);
    EXPECT_EQ(quick.exitCode, 3);
    EXPECT_EQ(quick.out, "done\n");
    EXPECT_LT(quick.elapsed, std::chrono::seconds(50));
}

TEST(TestRunner, AProgramKeepsToPermissionBitsWhileTheTestDoes) {
    TempDir d;
    const std::string locked = d.write("locked.txt", "secret\n");
    const std::string open = d.write("open.txt", "plain\n");
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    CliStandIn cat("/bin/cat");
    AsOrdinaryUser user;
    if (!user.effective()) GTEST_SKIP() << "this process reads any file (root that may not put its capabilities aside)";

    const struct { const std::string& file; int exitCode; const char* out; } cases[] = {
        {locked, 1, ""},
        {open, 0, "plain\n"},
    };
    for (const auto& c : cases) {
        const CliRun r = runCli({c.file});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.file << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.file;
    }
}
