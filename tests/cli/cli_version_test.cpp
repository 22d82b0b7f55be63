// yowlpad-cli --version: the version on stdout, exit 0, and no command needed for it.
#include "tests/support/clirun.hpp"

#include <gtest/gtest.h>

using namespace yp::test;

TEST(CliVersion, PrintsTheProgramVersionAndNeedsNoCommand) {
    const CliRun run = runCli({"--version"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "yowlpad-cli 1.2\n");
    EXPECT_EQ(run.err, "");
}
