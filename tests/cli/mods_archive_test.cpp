// Sound packs as players download them: archives made by the tools modders use (zip, 7z,
// bsdtar) install like the folder they were made from; archives made to harm (entries leading
// out of the folder, links, an entry far larger than its packed size, one name twice) are
// refused with nothing written, in the game or anywhere else.

#include "platform/files.hpp"
#include "tests/support/modpacks.hpp"
#include "tests/support/prerequisite.hpp"
#include "tests/support/snapshot.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace yp;
using namespace yp::test;
namespace fs = std::filesystem;

namespace {

// Runs a shell command in `dir`; its exit code.
int shell(const std::string& dir, const std::string& command) {
    // The tool's output is discarded. std::system returns a wait status, not a plain exit code, so
    // callers only compare the result with zero.
    return std::system(("cd '" + dir + "' && " + command + " >/dev/null 2>&1").c_str());
}

// `command -v` succeeds only when the tool can be found on PATH. It is run from "/" so that it
// does not depend on any test folder.
bool haveTool(const char* tool) { return shell("/", std::string("command -v ") + tool) == 0; }

// Returns the first tool absent, checked in the order zip, 7z, bsdtar, or nullopt when all three
// are present; both tests pass the reason to YOWLPAD_PREREQUISITE_MISSING.
std::optional<std::string> missingTool() {
    for (const char* tool : {"zip", "7z", "bsdtar"})
        if (!haveTool(tool)) return std::string(tool) + " is not installed (scripts/install-deps.sh installs it)";
    return std::nullopt;
}

// Built once at namespace scope, so every case installs the same bytes and can compare what the
// game reads against them.
const std::string kAlarm = noiseSound(9000, 21);
const std::string kBreath = noiseSound(40000, 22);

// The pack "Archived" version "3" replaces sound 3 of Colony.ffl and sound 1 of Hive.ffl, each
// entry carrying the vanilla hash of the sound it replaces.
void writeThePack(const std::string& dir) {
    writePackFolder(dir, "Archived", "3",
                    {{"Colony.ffl", 3, "alarm.wav", "sound\\Env\\Colony", ModsGame::vanillaSha("Colony.ffl", 3), kAlarm, ""},
                     {"Hive.ffl", 1, "hive_breath.wav", "sound\\Env\\Hive", ModsGame::vanillaSha("Hive.ffl", 1), kBreath, ""}});
}

struct ToolCase {
    const char* name;
    const char* archive;
    // Made in a folder holding the pack as "pack/" (pack.json in it).
    const char* command;
};

} // namespace

TEST(ModsArchives, ArchivesMadeByRealToolsInstall) {
    if (const auto why = missingTool()) YOWLPAD_PREREQUISITE_MISSING(*why);
    const ToolCase cases[] = {
        {"zip at the root", "a.zip", "cd pack && zip -qr ../a.zip ."},
        {"zip under one top folder", "a.zip", "zip -qr a.zip pack"},
        {"7z at the root", "a.7z", "cd pack && 7z a ../a.7z ."},
        {"7z under one top folder", "a.7z", "7z a a.7z pack"},
        {"bsdtar's zip", "a.zip", "bsdtar -cf a.zip --format zip pack"},
        {"bsdtar's 7z", "a.7z", "bsdtar -cf a.7z --format 7zip -C pack ."},
        {"bsdtar's tar.gz", "a.tar.gz", "bsdtar -czf a.tar.gz pack"},
    };
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh ModsGame per case keeps one archive's install from being seen by the next case.
        ModsGame g;
        const auto vanilla = snapshotTree(g.game());
        writeThePack(g.dir().file("src/pack"));
        // The command runs in src, where writeThePack has just put pack/ with pack.json in it.
        ASSERT_EQ(shell(g.dir().file("src"), c.command), 0) << c.command;
        const std::string archive = g.dir().file("src/") + c.archive;
        const CliRun r = g.cli({"pack", "install", archive});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto colony = g.sounds("Colony.ffl");
        const auto hive = g.sounds("Hive.ffl");
        ASSERT_TRUE(colony && hive) << "the game cannot read what was written";
        EXPECT_TRUE(colony->at(3) == kAlarm);
        EXPECT_TRUE(hive->at(1) == kBreath);
        // Install unpacks into a work folder under the mods folder, which must be gone or empty
        // once install returns.
        EXPECT_TRUE(!fs::exists(g.modsFolder() + "/work") || fs::is_empty(g.modsFolder() + "/work"))
            << "the unpacked copy stayed";
        ASSERT_EQ(g.cli({"pack", "remove", "Archived"}).exitCode, 0);
        // Removing the pack must bring every game file back to the vanilla snapshot, byte for
        // byte.
        EXPECT_EQ(snapshotTree(g.game()), vanilla);
    }
}

TEST(ModsArchives, HostileArchivesAreRefusedWithNothingWritten) {
    if (const auto why = missingTool()) YOWLPAD_PREREQUISITE_MISSING(*why);
    struct Hostile {
        const char* name;
        const char* archive;
        const char* command;  // made in "src", which holds the pack as "pack/" and the tool's inputs
        const char* said;     // in the refusal
    };
    const Hostile cases[] = {
        {"an entry climbing out with ../", "bad.zip", "cd pack && bsdtar -cf ../bad.zip --format zip -P . ../outside.wav",
         "not a plain relative path"},
        {"an absolute path", "bad.zip", "bsdtar -cf bad.zip --format zip -P \"$PWD/outside.wav\" -C pack .",
         "not a plain relative path"},
        {"a link to a file outside", "bad.zip", "ln -s /etc/passwd pack/Colony/alarm.wav.lnk && cd pack && zip -qry ../bad.zip .",
         "is a link"},
        {"a link in a 7z", "bad.7z", "ln -s /etc/hostname pack/evil.wav && cd pack && 7z a -snl ../bad.7z .", "is a link"},
        {"a hard link", "bad.tar", "ln pack/pack.json pack/again.json && bsdtar -cf bad.tar -C pack .", "is a link"},
        {"an entry far larger than its packed size", "bad.zip",
         "head -c 40000000 /dev/zero > pack/Colony/silence.wav && cd pack && zip -qr ../bad.zip .",
         "far more than its packed size"},
        {"one name twice", "bad.zip", "cp outside.wav pack/twin.wav && bsdtar -cf bad.zip --format zip -C pack -s ',twin.wav,pack.json,' .",
         "named twice"},
        {"one name twice in another case", "bad.zip", "cp outside.wav pack/PACK.JSON && cd pack && zip -qr ../bad.zip .",
         "named twice"},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        ModsGame g;
        const std::string src = g.dir().file("src");
        writeThePack(src + "/pack");
        // outside.wav lies beside pack/, not inside it, so the entries that name it point outside
        // the folder the archive was made from.
        files::atomicWrite(src + "/outside.wav", noiseSound(100, 1));
        ASSERT_EQ(shell(src, c.command), 0) << c.command;
        // Both snapshots are taken after the archive exists, so any difference afterwards comes
        // from the install alone.
        const auto gameBefore = snapshotTree(g.game());
        const auto srcBefore = snapshotTree(src, true);
        const CliRun r = g.cli({"pack", "install", src + "/" + c.archive});
        // Every refusal ends with exit code 3, and stderr must hold the phrase for the rule that
        // was broken.
        EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(snapshotTree(g.game()), gameBefore) << "the game was written";
        EXPECT_EQ(snapshotTree(src, true), srcBefore) << "something was written beside the archive";
        EXPECT_TRUE(!fs::exists(g.modsFolder() + "/work") || fs::is_empty(g.modsFolder() + "/work"))
            << "the unpacked copy stayed";
        // Checks the two places an entry that climbs out of the unpacked copy would land.
        EXPECT_FALSE(fs::exists(g.modsFolder() + "/outside.wav") || fs::exists(g.data() + "/outside.wav"))
            << "an entry was written outside the unpacked copy";
        // A refused install must leave nothing in the history.
        EXPECT_EQ(g.cli({"history"}).out, "");
    }
}
