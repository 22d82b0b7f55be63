// Sound mods as a player meets them through yowlpad-cli: packs that stack, a sound two packs
// change, taking either off, a launcher putting the vanilla files back behind Yowlpad's back,
// and a pack made for other files. After every step each fast file is read as the game reads it
// (tests/support/gamerules) and each sound held against the bytes it must hold, worked out from
// the demo game's sounds and the packs' WAVs.

#include "platform/files.hpp"
#include "tests/support/modpacks.hpp"
#include "tests/support/snapshot.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>

using namespace yp;
using namespace yp::test;
using namespace yp::test::roundtrip;

namespace {

// What each fast file must hold: the vanilla sounds with the given ones in place.
using Expected = std::map<std::string, std::map<std::size_t, std::string>>;

// Reads every fast file that ModsGame::vanillaSounds() lists through g.sounds(), requires the
// vanilla sound count, and holds each sound against the bytes `changed` gives for that file and
// index, or else the vanilla bytes. So a file missing from `changed` must be vanilla throughout,
// and an empty map checks the whole game is vanilla. Its ASSERTs end only this helper, not the
// calling test.
void expectSounds(const ModsGame& g, const Expected& changed, const std::string& when) {
    for (const auto& [file, vanilla] : ModsGame::vanillaSounds()) {
        const auto sounds = g.sounds(file);
        ASSERT_TRUE(sounds) << when << ": the game cannot read " << file;
        ASSERT_EQ(sounds->size(), vanilla.size()) << when << ": " << file;
        for (std::size_t i = 0; i < vanilla.size(); ++i) {
            // When `file` is not in `changed`, c stays a default iterator that is never compared
            // or read, because isChanged tests count() first. For example, with {"Colony.ffl",
            // {{1, kA1}, {3, kA3}}}, Colony.ffl sound 3 must be kA3 and sound 0 must be
            // vanilla[0].
            const auto c = changed.count(file) ? changed.at(file).find(i) : std::map<std::size_t, std::string>::const_iterator();
            const bool isChanged = changed.count(file) && c != changed.at(file).end();
            EXPECT_TRUE((*sounds)[i] == (isChanged ? c->second : vanilla[i]))
                << when << ": " << file << " sound " << i << (isChanged ? " is not the pack's" : " is not vanilla");
        }
    }
}

// On a nonzero exit it prints the command's stdout and stderr. As with expectSounds, the ASSERT
// returns only from this helper.
void expectOk(const CliRun& r, const std::string& what) { ASSERT_EQ(r.exitCode, 0) << what << ":\n" << r.out << r.err; }

class ModsRoundTrip : public ::testing::Test {
protected:
    // Writes pack folders A (Alpha 1.0) and B (Bravo 2.1) beside the game, then snapshots the game
    // folder before any command runs. That snapshot is the baseline every byte-for-byte check
    // compares against.
    ModsRoundTrip() {
        writePackFolder(g.dir().file("A"), "Alpha", "1.0", packA());
        writePackFolder(g.dir().file("B"), "Bravo", "2.1", packB());
        vanilla = snapshotTree(g.game());
    }
    std::string a() const { return g.dir().file("A"); }
    std::string b() const { return g.dir().file("B"); }

    ModsGame g;
    std::map<std::string, std::string> vanilla;
};

} // namespace

// A changes Colony 1, Colony 3 and Hive 1. B changes Colony 3 and COMMON 2, so stacking B over A
// leaves Colony 3 as B's and the other A sounds in place.
TEST_F(ModsRoundTrip, PacksStackAndComeOffBackToVanillaByteForByte) {
    expectOk(g.cli({"pack", "install", a()}), "install A");
    expectSounds(g, {{"Colony.ffl", {{1, kA1}, {3, kA3}}}, {"Hive.ffl", {{1, kAh}}}}, "after installing A");

    expectOk(g.cli({"pack", "install", b()}), "install B");
    expectSounds(g, {{"Colony.ffl", {{1, kA1}, {3, kB3}}}, {"Hive.ffl", {{1, kAh}}}, {"COMMON.FFL", {{2, kBc}}}},
                 "after installing B over A");

    // `conflicts` exits 1 while any sound has more than one pack. The only overlap is Colony.ffl
    // index 3, won by the pack installed later.
    const CliRun conflicts = g.cli({"pack", "conflicts", "--json"});
    EXPECT_EQ(conflicts.exitCode, 1) << conflicts.err;
    const auto found = nlohmann::json::parse(conflicts.out);
    ASSERT_EQ(found.size(), 1u) << conflicts.out;
    EXPECT_EQ(found[0]["fastfile"], "Colony.ffl");
    EXPECT_EQ(found[0]["index"], 3);
    EXPECT_EQ(found[0]["winner"], "Bravo 2.1");
    EXPECT_EQ(found[0]["losers"], nlohmann::json::array({"Alpha 1.0"}));

    // Removing the losing pack puts its uncontested sounds back to vanilla. B's Colony 3 stays,
    // and `conflicts` then exits 0.
    expectOk(g.cli({"pack", "remove", "Alpha"}), "remove A");
    expectSounds(g, {{"Colony.ffl", {{3, kB3}}}, {"COMMON.FFL", {{2, kBc}}}}, "after removing A");
    EXPECT_EQ(g.cli({"pack", "conflicts"}).exitCode, 0);

    // Once the last pack comes off, the folder must equal the baseline exactly, with no leftover
    // files, and the JSON pack list must be empty.
    expectOk(g.cli({"pack", "remove", "Bravo"}), "remove B");
    EXPECT_EQ(snapshotTree(g.game()), vanilla) << "the game's folder is not byte for byte what it was";
    const CliRun list = g.cli({"pack", "list", "--json"});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(nlohmann::json::parse(list.out).size(), 0u);
}

// After removing the winner, Colony 3 goes back to A's sound, not to vanilla. `vanilla` then
// clears both the files and the pack list.
TEST_F(ModsRoundTrip, RemovingTheWinnerGivesTheSoundBackToThePackBelow) {
    expectOk(g.cli({"pack", "install", a()}), "install A");
    expectOk(g.cli({"pack", "install", b()}), "install B");
    expectOk(g.cli({"pack", "remove", "Bravo"}), "remove B");
    expectSounds(g, {{"Colony.ffl", {{1, kA1}, {3, kA3}}}, {"Hive.ffl", {{1, kAh}}}}, "after removing the winner");
    expectOk(g.cli({"vanilla"}), "vanilla");
    EXPECT_EQ(snapshotTree(g.game()), vanilla);
    const CliRun list = g.cli({"pack", "list", "--json"});
    EXPECT_EQ(nlohmann::json::parse(list.out).size(), 0u) << "vanilla leaves no pack installed";
}

TEST_F(ModsRoundTrip, FilesPutBackFromOutsideAreReportedAndNothingIsLost) {
    // Writes the baseline bytes over every game file, as an outside restore would, with no command
    // involved.
    const auto putBackVanilla = [&] {
        for (const auto& [name, bytes] : vanilla) yp::files::atomicWrite(g.game() + "/" + name, bytes);
    };
    expectOk(g.cli({"pack", "install", a()}), "install A");
    putBackVanilla();  // a launcher's "verify files"

    // `list` exits 1 and reports, per file, how many of Alpha's recorded sounds are gone: 2 in
    // Colony.ffl (1 and 3) and 1 in Hive.ffl. It must not write anything while reporting.
    const CliRun list = g.cli({"pack", "list"});
    EXPECT_EQ(list.exitCode, 1) << "a pack no longer installed as recorded answers no";
    EXPECT_NE(list.err.find("Colony.ffl was changed outside Yowlpad: 2 sounds of Alpha 1.0 are no longer installed"),
              std::string::npos) << list.err;
    EXPECT_NE(list.err.find("Hive.ffl was changed outside Yowlpad: 1 sound of Alpha 1.0 is no longer installed"),
              std::string::npos) << list.err;
    EXPECT_EQ(snapshotTree(g.game()), vanilla) << "listing changed the files";

    // B installs over the put-back files. Reinstalling A then restores Colony 1 and Hive 1, while
    // Colony 3 stays B's, and the list is consistent again (exit 0).
    expectOk(g.cli({"pack", "install", b()}), "install B over the files put back");
    expectSounds(g, {{"Colony.ffl", {{3, kB3}}}, {"COMMON.FFL", {{2, kBc}}}}, "after installing B");
    expectOk(g.cli({"pack", "install", a()}), "install A again");
    // A's sounds come back where A wins; the alarm stays B's, the later pack.
    expectSounds(g, {{"Colony.ffl", {{1, kA1}, {3, kB3}}}, {"Hive.ffl", {{1, kAh}}}, {"COMMON.FFL", {{2, kBc}}}},
                 "after installing A again");
    EXPECT_EQ(g.cli({"pack", "list"}).exitCode, 0);

    // After a second outside put-back, removing Bravo must leave the vanilla files untouched
    // rather than write back what it recorded. A later install of A alone gets all three of A's
    // sounds.
    putBackVanilla();
    expectOk(g.cli({"pack", "remove", "Bravo"}), "remove B from files put back");
    EXPECT_EQ(snapshotTree(g.game()), vanilla) << "a sound changed from outside was rewritten by the remove";
    expectOk(g.cli({"pack", "install", a()}), "install A once more");
    expectSounds(g, {{"Colony.ffl", {{1, kA1}, {3, kA3}}}, {"Hive.ffl", {{1, kAh}}}}, "after installing A once more");
    expectOk(g.cli({"pack", "remove", "Alpha"}), "remove A");
    EXPECT_EQ(snapshotTree(g.game()), vanilla);
}

TEST_F(ModsRoundTrip, APackMadeForOtherFilesIsRefusedUnlessForced) {
    // Pack C is A's sounds, but entry 1 (Colony 3, alarm.wav) claims an original hash the game
    // file does not have.
    std::vector<ModSound> other = packA();
    other[1].originalSha = sha256Hex("a sound this game never had");
    writePackFolder(g.dir().file("C"), "Charlie", "1", other);

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"pack", "install", g.dir().file("C")},
          std::vector<std::string>{"pack", "install", g.dir().file("C"), "--dry-run"}}) {
        const CliRun refused = g.cli(args);
        // Only the --dry-run row has four arguments. A dry run reports the mismatch with exit 1,
        // and a real install is refused with 3. The message names the first six hex digits of both
        // hashes.
        EXPECT_EQ(refused.exitCode, args.size() == 4 ? 1 : 3) << refused.err;
        const std::string said = "Colony.ffl 3 alarm.wav: the pack expects " + other[1].originalSha.substr(0, 6) +
                                 "\u2026, the file holds " + ModsGame::vanillaSha("Colony.ffl", 3).substr(0, 6) + "\u2026";
        EXPECT_NE(refused.err.find(said), std::string::npos) << refused.err;
        EXPECT_EQ(snapshotTree(g.game()), vanilla) << "a refused install wrote into the game";
    }
    // Neither refusal may leave a restore point, so `history` prints nothing.
    EXPECT_EQ(g.cli({"history"}).out, "") << "a refused install left a restore point";

    // --force installs C regardless. Its sounds land where A's would, and the JSON list marks it
    // forced.
    expectOk(g.cli({"pack", "install", g.dir().file("C"), "--force"}), "install --force");
    expectSounds(g, {{"Colony.ffl", {{1, kA1}, {3, kA3}}}, {"Hive.ffl", {{1, kAh}}}}, "after the forced install");
    const auto listed = nlohmann::json::parse(g.cli({"pack", "list", "--json"}).out);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["forced"], true);
    expectOk(g.cli({"pack", "remove", "Charlie"}), "remove the forced pack");
    EXPECT_EQ(snapshotTree(g.game()), vanilla);
}

// Three commands make three restore points: install A (3 sounds), install B, and remove A.
// Restoring 1 returns to A alone.
TEST_F(ModsRoundTrip, HistoryGoesBackToEachRestorePoint) {
    expectOk(g.cli({"pack", "install", a()}), "install A");
    expectOk(g.cli({"pack", "install", b()}), "install B");
    expectOk(g.cli({"pack", "remove", "Alpha"}), "remove A");

    const auto points = nlohmann::json::parse(g.cli({"history", "--json"}).out);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0]["id"], 1);
    EXPECT_EQ(points[0]["what"], "install Alpha 1.0");
    EXPECT_EQ(points[0]["sounds"].size(), 3u);
    EXPECT_EQ(points[2]["what"], "remove Alpha 1.0");

    expectOk(g.cli({"history", "restore", "1"}), "back to 1");
    expectSounds(g, {{"Colony.ffl", {{1, kA1}, {3, kA3}}}, {"Hive.ffl", {{1, kAh}}}}, "back at restore point 1");
    auto packs = nlohmann::json::parse(g.cli({"pack", "list", "--json"}).out);
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(packs[0]["name"], "Alpha");

    // The restore is a change like any other: going back to where it started undoes it.
    expectOk(g.cli({"history", "restore", "3"}), "back to 3");
    expectSounds(g, {{"Colony.ffl", {{3, kB3}}}, {"COMMON.FFL", {{2, kBc}}}}, "back at restore point 3");
    packs = nlohmann::json::parse(g.cli({"pack", "list", "--json"}).out);
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(packs[0]["name"], "Bravo");
    EXPECT_EQ(g.cli({"history", "restore", "99"}).exitCode, 3);
    expectOk(g.cli({"pack", "remove", "Bravo"}), "remove B");
    EXPECT_EQ(snapshotTree(g.game()), vanilla);
}

TEST_F(ModsRoundTrip, ImportsAndAppliesLeaveRestorePointsAndVanillaUndoesThemToo) {
    expectOk(g.cli({"pack", "install", a()}), "install A");
    const std::string roar = g.dir().write("roar.wav", noiseSound(7000, 31));
    // The import and apply run through runCli directly on the fast files rather than g.cli. They
    // must still be recorded in the same history as the pack install.
    CliRun r = runCli({"import", g.fastFile("Weapons.ffl"), "1", roar});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A pack folder as extract --all writes one, with one sound edited.
    ASSERT_EQ(runCli({"extract", g.fastFile("COMMON.FFL"), "--all", g.dir().file("common")}).exitCode, 0);
    // Overwrites one extracted sound, so applying the folder changes only COMMON.FFL sound 0.
    yp::files::atomicWrite(g.dir().file("common/click.wav"), noiseSound(3000, 32));
    r = runCli({"apply", g.fastFile("COMMON.FFL"), g.dir().file("common")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    expectSounds(g, {{"Colony.ffl", {{1, kA1}, {3, kA3}}}, {"Hive.ffl", {{1, kAh}}}, {"Weapons.ffl", {{1, noiseSound(7000, 31)}}},
                     {"COMMON.FFL", {{0, noiseSound(3000, 32)}}}},
                 "after the import and the apply");

    // The three points are the install of A, the import and the apply. The import's point records
    // sound index 1.
    const auto points = nlohmann::json::parse(g.cli({"history", "--json"}).out);
    ASSERT_EQ(points.size(), 3u) << points.dump();
    EXPECT_EQ(points[1]["what"], "import roar.wav into Weapons.ffl");
    EXPECT_EQ(points[1]["sounds"][0]["index"], 1);
    EXPECT_EQ(points[2]["what"], "apply common to Common.ffl");

    // Restoring point 2 undoes only the apply. `vanilla` then undoes the pack and the import as
    // well, leaving every file vanilla.
    expectOk(g.cli({"history", "restore", "2"}), "back to the import");
    expectSounds(g, {{"Colony.ffl", {{1, kA1}, {3, kA3}}}, {"Hive.ffl", {{1, kAh}}}, {"Weapons.ffl", {{1, noiseSound(7000, 31)}}}},
                 "back at the import");
    expectOk(g.cli({"vanilla"}), "vanilla");
    expectSounds(g, {}, "after vanilla");
}
