// yowlpad-cli find and copies on a generated game, as a script reads them: parsed JSON and
// tab-separated lines held against a walk of the game's files by the game's own rules.

#include "platform/ascii.hpp"
#include "platform/files.hpp"
#include "tests/support/clirun.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/gamegen.hpp"
#include "tests/support/scopedenv.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <sstream>

using namespace yp;
using namespace yp::test;

namespace {

using CliGame = CliGeneratedGame;

// Joins the path and name with a backslash, as the game writes them: "sound\Env\A" and "x.wav"
// give "sound\Env\A\x.wav"; an empty path gives the bare name.
std::string whole(const WalkedSound& s) { return s.path.empty() ? s.name : s.path + "\\" + s.name; }

// `getline` drops each '\n', so a trailing newline does not add an empty last element.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

} // namespace

TEST(CliFind, FindsSoundsAcrossTheGameWithTheirCopies) {
    CliGame g;
    // The walk is the reference: every sound of the generated game, in the order the tool is
    // expected to report them.
    const std::vector<WalkedSound> walked = walkGeneratedGame(g.ff, g.shape);
    std::map<std::string, int> copies;
    // Counts how many sounds share each content hash; a sound kept in one place counts 1.
    for (const WalkedSound& s : walked) ++copies[s.sha];

    // Matching is a case-insensitive substring search on the path joined with the name, and
    // results keep the walk's order.
    for (const std::string pattern : {"SHARED01", "level03\\L03S01", "c00"}) {
        std::vector<WalkedSound> expected;
        for (const WalkedSound& s : walked)
            if (lowerAscii(whole(s)).find(lowerAscii(pattern)) != std::string::npos) expected.push_back(s);
        // Makes sure each pattern matches something, so an empty result cannot pass by accident.
        ASSERT_FALSE(expected.empty()) << pattern;

        const CliRun json = g.cli({"find", pattern, "--json"});
        ASSERT_EQ(json.exitCode, 0) << json.err;
        const auto found = nlohmann::json::parse(json.out);
        ASSERT_EQ(found.size(), expected.size()) << pattern;
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const auto& j = found[k];
            // Fast file, index, name, path and hash must all equal the walked sound at the same
            // position.
            EXPECT_EQ((WalkedSound{j["fastfile"], j["index"], j["name"], j["path"], j["sha256"]}), expected[k]);
            EXPECT_EQ(j["copies"], copies[expected[k].sha]) << expected[k].name;
        }

        // One line per sound: fast file, index, name, path, length, copies.
        const CliRun text = g.cli({"find", pattern});
        ASSERT_EQ(text.exitCode, 0) << text.err;
        const std::vector<std::string> got = lines(text.out);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k)
            EXPECT_EQ(got[k], expected[k].fastFile + "\t" + std::to_string(expected[k].index) + "\t" + expected[k].name +
                                  "\t" + expected[k].path + "\t" + std::to_string(std::int64_t(found[k]["length"])) + "\t" +
                                  std::to_string(copies[expected[k].sha]));
    }

    const CliRun none = g.cli({"find", "no such sound"});
    // No match exits 1 with nothing on stdout, and stderr names the pattern.
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.out.empty());
    EXPECT_NE(none.err.find("no such sound"), std::string::npos) << none.err;
}

TEST(CliFind, CopiesGroupsEverySoundKeptInSeveralPlaces) {
    CliGame g;
    const std::vector<WalkedSound> walked = walkGeneratedGame(g.ff, g.shape);
    std::map<std::string, std::vector<WalkedSound>> bySha;
    for (const WalkedSound& s : walked) bySha[s.sha].push_back(s);
    // A set of groups ignores the order of the groups, but each group's vector still compares its
    // sounds in walk order.
    std::set<std::vector<WalkedSound>> expected;
    for (const auto& [sha, group] : bySha)
        if (group.size() > 1) expected.insert(group);
    ASSERT_FALSE(expected.empty());

    const CliRun run = g.cli({"copies", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::set<std::vector<WalkedSound>> got;
    // Starting at SIZE_MAX lets the first group pass, so the groups must come in order of
    // non-increasing size.
    std::size_t previous = SIZE_MAX;
    for (const auto& group : nlohmann::json::parse(run.out)) {
        std::vector<WalkedSound> sounds;
        // The hash is given once per group, so every member takes the group's hash.
        for (const auto& j : group["sounds"]) sounds.push_back({j["fastfile"], j["index"], j["name"], j["path"], group["sha256"]});
        EXPECT_EQ(group["copies"], sounds.size());
        EXPECT_LE(sounds.size(), previous) << "most copies first";
        previous = sounds.size();
        got.insert(sounds);
    }
    EXPECT_EQ(got, expected);

    const CliRun text = g.cli({"copies"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    std::size_t heads = 0, members = 0;
    // In the text form a group's head line starts with a non-tab character and each member line
    // starts with a tab; blank lines between groups are skipped.
    for (const std::string& line : lines(text.out)) {
        if (line.empty()) continue;
        (line[0] == '\t' ? members : heads)++;
    }
    EXPECT_EQ(heads, expected.size());
    std::size_t all = 0;
    for (const auto& group : expected) all += group.size();
    EXPECT_EQ(members, all);
}

TEST(CliFind, NoCopiesNoMatchAndNamesThatWouldSteerTheTerminal) {
    TempDir dir;
    // Points XDG_DATA_HOME into the temp folder for this test only.
    ScopedEnv data("XDG_DATA_HOME", dir.path() + "/data");
    const std::string ff = dir.path() + "/game/fastfile";
    dir.mkdir("game/fastfile");
    // A minimal game folder: an executable, a one-line catalogue, COMMON.FFL and ONE.FFL.
    files::atomicWrite(dir.path() + "/game/avp.exe", "x");
    files::atomicWrite(ff + "/FFINFO.TXT", "sound\\Env\\One;ONE.FFL\r\n");
    files::atomicWrite(ff + "/COMMON.FFL", commonBytes({{"a.wav", wavBytes(22050, 1, 16, 10)}}));
    // The two sounds differ in length, so no content is shared and `copies` finds nothing; the
    // name holds an escape sequence that ends with BEL.
    files::atomicWrite(ff + "/ONE.FFL", rfflBytes({{"sound\\Env\\One\\evil\x1b]0;owned\x07.wav", wavBytes(22050, 1, 16, 20)}}));

    const CliRun copies = runCli({"copies", "--game", dir.path() + "/game"});
    EXPECT_EQ(copies.exitCode, 1) << copies.err;
    EXPECT_TRUE(copies.out.empty());

    const CliRun found = runCli({"find", "evil", "--game", dir.path() + "/game"});
    ASSERT_EQ(found.exitCode, 0) << found.err;
    // Neither the ESC nor the BEL byte may reach stdout as a raw byte.
    EXPECT_EQ(found.out.find('\x1b'), std::string::npos) << found.out;
    EXPECT_EQ(found.out.find('\x07'), std::string::npos) << found.out;

    // The temp root holds no game files itself, which is a refusal (3).
    const CliRun noGame = runCli({"find", "a", "--game", dir.path()});
    EXPECT_EQ(noGame.exitCode, 3) << noGame.err;
    // `find` without a pattern is a usage error (2).
    const CliRun usage = runCli({"find"});
    EXPECT_EQ(usage.exitCode, 2);
}
