// `yowlpad FILE.ffl` as a file manager runs it: with nothing running it starts with the file
// open; with Yowlpad already running the file goes to that one and the second start ends at
// once. And `yowlpad --version`, which needs no display at all.
#include "tests/e2e/session.hpp"

#include "tests/support/demogame.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace yp::e2e {
namespace {

std::size_t colonySoundCount() { return test::demoFastFiles().at(0).sounds.size(); }

class EndToEndOpen : public Session {
protected:
    std::string colonyPath() const { return inst_->fastFileFolder + "/Colony.ffl"; }
    // As a user in their home folder would name it.
    std::string colonyFromHome() const {
        return std::filesystem::path(colonyPath()).lexically_relative(inst_->homeFolder).string();
    }
};

TEST_F(EndToEndOpen, SecondStartHandsTheFileToTheRunningWindow) {
    startProgram();
    const Shot empty = soundList();

    Program second;
    std::string why;
    require(second.start(*inst_, server_.display(), {colonyFromHome()}, why), "starting a second yowlpad: " + why);
    const std::optional<int> code = second.waitExit(30000);
    require(code.has_value(), "the second yowlpad to end once the running one took the file");
    EXPECT_EQ(*code, 0);

    waitLinesListed(empty, int(colonySoundCount()), "the handed-over Colony.ffl listed in the running window");
    ASSERT_TRUE(program_.running());
    const std::string log = activityLog();
    EXPECT_NE(log.find("Attempting to open " + colonyPath() + "\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Is A Fast File\r\n"), std::string::npos) << log;
    exitThroughExitButton();
}

TEST_F(EndToEndOpen, FirstStartOpensTheFileNamedOnTheCommandLine) {
    // The empty list as drawn, from a start without a file.
    startProgram();
    const Shot empty = soundList();
    exitThroughExitButton();

    startProgram({colonyFromHome()});
    waitLinesListed(empty, int(colonySoundCount()), "Colony.ffl named on the command line listed at start");
    const std::string log = activityLog();
    EXPECT_NE(log.find("Attempting to open " + colonyPath() + "\r\n"), std::string::npos) << log;
    exitThroughExitButton();
}

// --version and --help answer and end without a window: with no X server at the name given,
// the program must not look for one (nor hand the word to a running Yowlpad as a file).
TEST(EndToEndVersion, PrintedWithoutADisplay) {
    const struct {
        std::vector<std::string> args;
        std::string starts;  // what the output begins with
    } cases[] = {
        {{"--version"}, "yowlpad 1.2\n"},
        {{"--help"}, "Usage: yowlpad [-nosplash] [FILE.ffl]\n"},
        {{"-nosplash", "-h"}, "Usage: yowlpad [-nosplash] [FILE.ffl]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        Installation inst;
        Program program;
        std::string why;
        ASSERT_TRUE(program.start(inst, ":none", c.args, why)) << why;
        const std::optional<int> code = program.waitExit(20000);
        ASSERT_TRUE(code.has_value());
        const std::string out = readFile(inst.logFile);
        EXPECT_EQ(*code, 0) << out;
        EXPECT_EQ(out.substr(0, c.starts.size()), c.starts) << out;
    }
}

} // namespace
} // namespace yp::e2e
