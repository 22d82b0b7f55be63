// A pack entry that targets a sound by its bytes ("everywhere"): every copy of it in every fast
// file of a generated game is replaced in one install, stacks with ordinary packs, and comes off
// again. After every step each fast file is read as the game reads it and every sound held
// against the bytes it must hold.

#include "platform/files.hpp"
#include "tests/support/clirun.hpp"
#include "tests/support/gamegen.hpp"
#include "tests/support/modpacks.hpp"
#include "tests/support/scopedenv.hpp"
#include "tests/support/snapshot.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

using namespace yp;
using namespace yp::test;

namespace {

struct EverywhereGame : CliGeneratedGame {
    std::vector<WalkedSound> vanilla = walkGeneratedGame(ff, shape);

    // The sound with the most copies.
    std::string mostCopied() const {
        std::map<std::string, int> count;
        for (const WalkedSound& s : vanilla) ++count[s.sha];
        std::string best;
        for (const auto& [sha, n] : count)
            if (best.empty() || n > count.at(best)) best = sha;
        return best;
    }

    // Every sound must hold vanilla's bytes but where `changed` says otherwise (by position).
    void expectSounds(const std::map<std::pair<std::string, std::size_t>, std::string>& changed) const {
        const std::vector<WalkedSound> now = walkGeneratedGame(ff, shape);  // throws when the game could not read a file
        ASSERT_EQ(now.size(), vanilla.size());
        for (std::size_t k = 0; k < now.size(); ++k) {
            const auto it = changed.find({vanilla[k].fastFile, vanilla[k].index});
            EXPECT_EQ(now[k].sha, it == changed.end() ? vanilla[k].sha : it->second)
                << vanilla[k].fastFile << " " << vanilla[k].index << " " << vanilla[k].name;
            EXPECT_EQ(now[k].name, vanilla[k].name);
        }
    }
};

} // namespace

TEST(ModsEverywhere, ReplacesEveryCopyStacksAndComesOff) {
    EverywhereGame g;
    const std::map<std::string, std::string> before = snapshotTree(g.ff);
    const std::string original = g.mostCopied();
    std::vector<std::pair<std::string, std::size_t>> copies;
    for (const WalkedSound& s : g.vanilla)
        if (s.sha == original) copies.push_back({s.fastFile, s.index});
    ASSERT_GE(copies.size(), 3u);
    ASSERT_EQ(copies.front().first, "COMMON.FFL") << "the generator shares sounds with COMMON.FFL";

    const std::string wavE = noiseSound(3000, 41), wavB = noiseSound(2000, 42);
    writePackFolder(g.dir.path() + "/E", "Everywhere", "1", {{"", 0, "", "", original, wavE, "new.wav", true}});
    const CliRun install = g.cli({"pack", "install", g.dir.path() + "/E", "--json"});
    ASSERT_EQ(install.exitCode, 0) << install.err;
    EXPECT_EQ(nlohmann::json::parse(install.out)["sounds"].size(), copies.size());
    std::map<std::pair<std::string, std::size_t>, std::string> expected;
    for (const auto& c : copies) expected[c] = sha256Hex(wavE);
    g.expectSounds(expected);

    // Listed like any other pack: one sound per copy, installed as recorded.
    const CliRun list = g.cli({"pack", "list", "--json"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(nlohmann::json::parse(list.out)[0]["sounds"], copies.size());

    // The game index sees the new copies together.
    const CliRun found = g.cli({"copies", "--json"});
    ASSERT_EQ(found.exitCode, 0) << found.err;
    bool seen = false;
    for (const auto& group : nlohmann::json::parse(found.out))
        if (group["sha256"] == sha256Hex(wavE)) seen = group["copies"] == copies.size();
    EXPECT_TRUE(seen) << found.out;

    // An ordinary pack over one copy (made for the same original) wins it.
    const auto& [bFile, bIndex] = copies[1];
    const WalkedSound* target = nullptr;
    for (const WalkedSound& s : g.vanilla)
        if (s.fastFile == bFile && s.index == bIndex) target = &s;
    writePackFolder(g.dir.path() + "/B", "One Copy", "1", {{bFile, bIndex, target->name, target->path, original, wavB, "b.wav"}});
    ASSERT_EQ(g.cli({"pack", "install", g.dir.path() + "/B"}).exitCode, 0);
    const CliRun conflicts = g.cli({"pack", "conflicts", "--json"});
    EXPECT_EQ(conflicts.exitCode, 1);
    const auto c = nlohmann::json::parse(conflicts.out);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0]["fastfile"], bFile);
    EXPECT_EQ(c[0]["winner"], "One Copy 1");
    EXPECT_EQ(c[0]["losers"], nlohmann::json::array({"Everywhere 1"}));

    // Everywhere off: every copy back but the one the later pack wins.
    const CliRun remove = g.cli({"pack", "remove", "Everywhere"});
    ASSERT_EQ(remove.exitCode, 0) << remove.err;
    g.expectSounds({{copies[1], sha256Hex(wavB)}});

    ASSERT_EQ(g.cli({"pack", "remove", "One Copy"}).exitCode, 0);
    g.expectSounds({});
    EXPECT_EQ(snapshotTree(g.ff), before) << "every fast file byte-identical to vanilla";
}

TEST(ModsEverywhere, RefusedWithNothingWritten) {
    EverywhereGame g;
    const std::map<std::string, std::string> before = snapshotTree(g.ff);
    const std::string wav = noiseSound(1000, 5);
    struct Case {
        const char* what;
        std::string manifest;
        int exitCode;
        const char* says;
    };
    const std::string sha = sha256Hex(wav), original = g.mostCopied(), nobody(64, 'a');
    const WalkedSound copy = *std::find_if(g.vanilla.begin(), g.vanilla.end(), [&](const WalkedSound& s) { return s.sha == original; });
    const Case cases[] = {
        {"a sound no file holds",
         R"({"format": 2, "name": "N", "version": "1", "sounds": [{"everywhere": true, "original_sha256": ")" + nobody +
             R"(", "sha256": ")" + sha + R"(", "file": "n.wav"}]})",
         3, "no sound of the game holds it"},
        {"a place besides everywhere",
         R"({"format": 2, "name": "N", "version": "1", "sounds": [{"everywhere": true, "fastfile": "L01.FFL", "original_sha256": ")" +
             original + R"(", "sha256": ")" + sha + R"(", "file": "n.wav"}]})",
         3, "is given with \"everywhere\""},
        {"no original", R"({"format": 2, "name": "N", "version": "1", "sounds": [{"everywhere": true, "file": "n.wav"}]})", 3,
         "needs \"original_sha256\""},
        {"one copy named again by its place",
         R"({"format": 2, "name": "N", "version": "1", "sounds": [{"everywhere": true, "original_sha256": ")" + original +
             R"(", "sha256": ")" + sha + R"(", "file": "n.wav"}, {"fastfile": ")" + copy.fastFile + R"(", "index": )" +
             std::to_string(copy.index) + R"(, "name": ")" + copy.name + R"(", "path": ")" + copy.path + R"(", "original_sha256": ")" + original + R"(", "sha256": ")" + sha +
             R"(", "file": "m.wav"}]})",
         3, "twice"},
    };
    for (const Case& c : cases) {
        const std::string dir = g.dir.mkdir("pack-" + std::to_string(&c - cases));
        files::atomicWrite(dir + "/pack.json", c.manifest);
        files::atomicWrite(dir + "/n.wav", wav);
        files::atomicWrite(dir + "/m.wav", wav);
        const CliRun run = g.cli({"pack", "install", dir});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.what << ": " << run.err;
        EXPECT_EQ(snapshotTree(g.ff), before) << c.what;
    }
}
