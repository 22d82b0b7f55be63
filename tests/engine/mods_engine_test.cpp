// The sound mods' engine on its own: the hash, the checks every archive entry and manifest
// goes through, the content store, and the transaction over several fast files cut short at
// every step it takes.

#include "mods/installed.hpp"
#include "mods/library.hpp"
#include "mods/pack.hpp"
#include "mods/sha256.hpp"
#include "mods/transaction.hpp"
#include "platform/files.hpp"
#include "tests/support/clirun.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/heldfolder.hpp"
#include "tests/support/modpacks.hpp"
#include "tests/support/scopedenv.hpp"
#include "tests/support/snapshot.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace yp;
using namespace yp::test;
namespace fs = std::filesystem;

// Checks the whole-text hash against fixed digests, then checks that a hash over a byte range of
// an open file equals the hash of the same bytes held in memory.
TEST(ModsHash, Sha256OfKnownTexts) {
    // FIPS 180-2's examples.
    EXPECT_EQ(mods::sha256Of("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(mods::sha256Of(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    TempDir d;
    // 3 << 20 is 3,145,728 bytes of 'y', so the ranged hash cannot finish in one small read and
    // has to loop over several blocks.
    const std::string big(3 << 20, 'y');
    // The two leading "xx" bytes put the wanted range at offset 2, so an offset that is ignored or
    // off by one would bring an 'x' into the hash and change it.
    const File f(d.write("big", "xx" + big), File::Mode::Read);
    EXPECT_EQ(mods::sha256Of(f, 2, std::int64_t(big.size())), sha256Hex(big)) << "a range read in blocks";
}

// safeRelativePath gives back the path in normal form, or nothing when the entry could land
// outside the folder it is unpacked into.
TEST(ModsPackEntries, OnlyPlainRelativePathsPass) {
    struct Case {
        const char* path;
        std::optional<std::string> kept;
    };
    // "." segments and doubled slashes are dropped and backslashes become slashes. Any "..", any
    // leading slash or backslash, any colon, an empty path and "." alone are refused. The last
    // case has 17 segments (a to p, then q.wav), so a depth limit lies below that.
    const Case cases[] = {
        {"pack.json", "pack.json"},
        {"Colony/alarm.wav", "Colony/alarm.wav"},
        {"top/./Colony//alarm.wav", "top/Colony/alarm.wav"},
        {"Colony\\alarm.wav", "Colony/alarm.wav"},
        {"../alarm.wav", std::nullopt},
        {"Colony/../../alarm.wav", std::nullopt},
        {"..\\..\\alarm.wav", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"\\server\\share", std::nullopt},
        {"C:alarm.wav", std::nullopt},
        {"C:\\Games\\alarm.wav", std::nullopt},
        {"a/b:c.wav", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q.wav", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(mods::safeRelativePath(c.path), c.kept) << c.path;
    // A single 2000-character segment is refused, so a length limit applies even with no
    // separators.
    EXPECT_FALSE(mods::safeRelativePath(std::string(2000, 'a')));
    // Built with an explicit length of 3 so the embedded NUL stays in the string; a C string would
    // end at it and hide the case.
    EXPECT_FALSE(mods::safeRelativePath(std::string("a\0b", 3)));
}

// parseManifest must throw a FormatError whose message contains the part that is wrong; a manifest
// it accepts must not throw.
TEST(ModsManifest, WhatIsWrongIsNamed) {
    const std::string sha(64, 'a');
    // Wraps the given sound entries in a format-2 manifest that is otherwise valid, so each case
    // varies only the sounds.
    const auto sound = [&](const std::string& fields) {
        return R"({"format": 2, "name": "P", "version": "1", "sounds": [)" + fields + "]}";
    };
    // One valid sound entry, left without its closing brace so cases can append fields such as
    // "sha256" before closing it.
    const std::string good = R"({"fastfile": "Colony.ffl", "index": 3, "name": "alarm.wav", "path": "p", "file": "a.wav")";
    struct Case {
        std::string text;
        const char* said;  // "" when it is read
    };
    // The duplicate cases show that names are compared without regard to case. "Colony.ffl" and
    // "colony.FFL" with index 3 are the same sound, and "a.wav" and "A.WAV" are the same file used
    // for two sounds.
    const Case cases[] = {
        {sound(good + "}"), ""},
        {R"({"fastfile": "SND.FFL", "sounds": []})", ""},  // format 1: read as extract --all wrote it
        {"not json", "not JSON"},
        {"[1]", "not a JSON object"},
        {R"({"format": 3, "name": "P", "version": "1", "sounds": []})", "is not one this Yowlpad reads"},
        {R"({"format": 2, "version": "1", "sounds": []})", "\"name\" is missing"},
        {R"({"format": 2, "name": "", "version": "1", "sounds": []})", "\"name\" is empty"},
        {R"({"format": 2, "name": "P", "version": "1", "sounds": {}})", "\"sounds\" is not a list"},
        {sound(R"({"fastfile": "../x.ffl", "index": 3, "name": "a", "path": "p", "file": "a.wav"})"), "not a plain file name"},
        {sound(R"({"fastfile": "C.ffl", "index": -1, "name": "a", "path": "p", "file": "a.wav"})"), "not a whole number"},
        {sound(R"({"fastfile": "C.ffl", "index": 1, "name": "a", "path": "p", "file": "../a.wav"})"), "not a plain relative path"},
        {sound(R"({"fastfile": "C.ffl", "index": 1, "name": "a", "path": "p", "file": "/a.wav"})"), "not a plain relative path"},
        {sound(good + R"(, "sha256": "xyz"})"), "not a SHA-256"},
        {sound(good + "}, " + R"({"fastfile": "colony.FFL", "index": 3, "name": "b", "path": "p", "file": "b.wav"})"),
         "is given twice"},
        {sound(good + "}, " + R"({"fastfile": "Hive.ffl", "index": 0, "name": "b", "path": "p", "file": "A.WAV"})"),
         "is given for two sounds"},
    };
    for (const Case& c : cases) {
        // An empty said string marks a manifest that must be read.
        if (*c.said == '\0') {
            EXPECT_NO_THROW(mods::parseManifest(c.text, "pack.json")) << c.text;
            continue;
        }
        // Any exception other than FormatError escapes the loop and fails the test, so the kind of
        // error is checked as well as its text.
        try {
            mods::parseManifest(c.text, "pack.json");
            ADD_FAILURE() << "read: " << c.text;
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
        }
    }
    // A hash written as 64 upper-case letters is accepted and stored in lower case, so later
    // comparisons against lower-case hex match.
    const mods::Manifest read = mods::parseManifest(sound(good + R"(, "sha256": ")" + std::string(64, 'A') + "\"}"), "x");
    EXPECT_EQ(read.sounds.at(0).sha, sha) << "hashes are read in any case and kept in lower case";
}

// The store keeps one file per content hash and re-hashes on every checked read.
TEST(ModsStore, KeepsEachSoundOnceAndNeverHandsOnADamagedOne) {
    TempDir d;
    mods::Store store(d.file("store"));
    const std::string wav = noiseSound(5000, 1);
    // The sound sits between two 4-byte "junk" runs, so put must hash and copy exactly the range
    // starting at offset 4.
    const File f(d.write("in", "junk" + wav + "junk"), File::Mode::Read);
    const std::string sha = store.put(f, 4, std::int64_t(wav.size()));
    EXPECT_EQ(sha, sha256Hex(wav));
    // Putting the same bytes a second time returns the same hash and adds nothing: all() still
    // lists one hash and size() is one copy's length.
    EXPECT_EQ(store.put(f, 4, std::int64_t(wav.size())), sha);
    EXPECT_EQ(store.all(), std::vector<std::string>{sha});
    EXPECT_EQ(store.size(), std::int64_t(wav.size()));
    EXPECT_EQ(files::readWholeFile(store.checked(sha)), wav);

    std::string damaged = wav;
    // Flipping one bit at byte 100 is enough for checked to see a hash mismatch and refuse to hand
    // the file on.
    damaged[100] ^= 1;
    files::atomicWrite(store.pathOf(sha), damaged);
    EXPECT_THROW(store.checked(sha), Refused);
    // Removing a damaged entry leaves checked still refusing, and the store size falls to zero.
    store.remove(sha);
    EXPECT_THROW(store.checked(sha), Refused);
    EXPECT_EQ(store.size(), 0);
}

namespace {

// A game of two sound fast files of 40 sounds each, and a pack changing three sounds in them.
struct TwoFiles {
    // Members are initialised in declaration order, so dir must stay above fastFileDir, whose
    // initialiser creates a folder inside it.
    TempDir dir;
    std::string fastFileDir = dir.mkdir("game/fastfile");
    std::vector<std::string> sounds;
    std::map<std::string, std::string> before;

    TwoFiles() {
        // Each sound gets its own length (20000 + 10·i) and seed (100 + i), so no two of the 40
        // share a hash.
        for (std::size_t i = 0; i < 40; ++i) sounds.push_back(noiseSound(20000 + i * 10, 100 + i));
        for (const char* name : {"ONE.FFL", "TWO.FFL"}) {
            std::vector<FflEntry> entries;
            for (std::size_t i = 0; i < sounds.size(); ++i)
                entries.push_back({std::string("sound\\Env\\") + name[0] + "\\s" + std::to_string(i) + ".wav", sounds[i]});
            files::atomicWrite(files::join(fastFileDir, name), rfflBytes(entries));
        }
        const std::string path = std::string("sound\\Env\\");
        // Each pack entry names the fast file, the index, the entry name, its folder path, the
        // hash the sound must have before the change, and the replacement bytes.
        writePackFolder(dir.file("pack"), "Pair", "1",
                        {{"ONE.FFL", 5, "s5.wav", path + "O", sha256Hex(sounds[5]), noiseSound(9000, 1), ""},
                         {"ONE.FFL", 30, "s30.wav", path + "O", sha256Hex(sounds[30]), noiseSound(31000, 2), ""},
                         {"TWO.FFL", 12, "s12.wav", path + "T", sha256Hex(sounds[12]), noiseSound(15000, 3), ""}});
        // Snapshot of the untouched game files, compared after every recovery.
        before = snapshotTree(fastFileDir);
    }
};

} // namespace

// Every point of failure in an install must recover to either the untouched files or the fully
// installed ones, with the database's list of installed packs matching.
TEST(ModsTransaction, CutShortAtAnyStepTheNextStartLeavesOldOrNewAndTheDatabaseAgrees) {
    // What is tried is the order of the steps, over a hundred times: in memory where the machine
    // has a folder there, so that the disk's syncs do not make it slow.
    std::optional<ScopedEnv> inMemory;
    if (files::isDirectory("/dev/shm") && ::access("/dev/shm", W_OK) == 0) inMemory.emplace("TMPDIR", "/dev/shm");
    // The new files, from one uninterrupted install.
    std::map<std::string, std::string> after;
    {
        // A separate uninterrupted install gives the expected new files; its folder is discarded
        // when the block ends.
        TwoFiles g;
        mods::Library library(g.dir.file("mods"));
        const mods::OpenedPack pack(g.dir.file("pack"), library.workFolder());
        mods::carryOut(library, mods::planInstall(library, g.fastFileDir, pack, {}).op);
        after = snapshotTree(g.fastFileDir);
        ASSERT_NE(after, g.before);
    }
    int completedFromJournal = 0;
    // Each pass fails the install at the step-th point. Once step exceeds the number of points the
    // install has, carryOut runs through and the loop stops.
    for (int step = 1;; ++step) {
        TwoFiles g;
        mods::Library library(g.dir.file("mods"));
        const mods::OpenedPack pack(g.dir.file("pack"), library.workFolder());
        const mods::Plan plan = mods::planInstall(library, g.fastFileDir, pack, {});
        faults::failStep(step);
        bool failed = false;
        try {
            mods::carryOut(library, plan.op);
        } catch (const IoError&) {
            failed = true;
        }
        faults::disarm();
        // Read before recover, because a journal row means the change was committed and recovery
        // must finish it rather than undo it.
        const bool journalled = [&] {
            mods::Statement s(library.db(), "SELECT COUNT(*) FROM journal");
            s.next();
            return s.integer(0) > 0;
        }();
        mods::recover(library, g.fastFileDir);
        const auto now = snapshotTree(g.fastFileDir);
        const auto packs = mods::installedPacks(library.db(), *library.game(g.fastFileDir, false));
        EXPECT_TRUE(now == g.before || now == after) << "step " << step << " left the files neither old nor new";
        // Exactly one installed pack when the files are new, and none when they are old.
        EXPECT_EQ(packs.size() == 1, now == after) << "step " << step << ": the database does not agree with the files";
        if (journalled) {
            ++completedFromJournal;
            EXPECT_EQ(now, after) << "step " << step << ": a journalled change was not completed";
        }
        if (!failed) break;
        ASSERT_LT(step, 500) << "the install never ran through";
    }
    // At least one step must have fallen after the journal was written, or the path that completes
    // a change would never have been exercised.
    EXPECT_GT(completedFromJournal, 0) << "no step fell between the journal and the last rename";
}

TEST(ModsStore, ARestorePointCostsTheSoundsItChanged) {
    TwoFiles g;
    mods::Library library(g.dir.file("mods"));
    const mods::OpenedPack pack(g.dir.file("pack"), library.workFolder());
    mods::carryOut(library, mods::planInstall(library, g.fastFileDir, pack, {}).op);
    // Each changed sound's old bytes and new bytes, once: nothing of the files' other sounds.
    const std::int64_t changed = std::int64_t(g.sounds[5].size() + g.sounds[30].size() + g.sounds[12].size() +
                                              noiseSound(9000, 1).size() + noiseSound(31000, 2).size() +
                                              noiseSound(15000, 3).size());
    // The store holds only the three replaced sounds and their three replacements, each once, and
    // not copies of the whole fast files.
    EXPECT_EQ(library.store().size(), changed);
    // The stored bytes must be under a tenth of the two fast files together.
    EXPECT_LT(changed * 10, std::int64_t(g.before.at("ONE.FFL").size() + g.before.at("TWO.FFL").size()));
    // Removing it needs no new sound, and neither does going back to it.
    mods::carryOut(library, mods::planRemove(library, g.fastFileDir, "Pair").op);
    EXPECT_EQ(library.store().size(), changed);
    mods::carryOut(library, mods::planRestore(library, g.fastFileDir, 1).op);
    EXPECT_EQ(library.store().size(), changed);
    // The install, the removal and the restore are each one history entry.
    EXPECT_EQ(mods::history(library, g.fastFileDir).size(), 3u);
}

TEST(ModsReinstall, PutsBackFromTheStoreWhatWasChangedOutside) {
    TwoFiles g;
    mods::Library library(g.dir.file("mods"));
    const mods::OpenedPack pack(g.dir.file("pack"), library.workFolder());
    mods::carryOut(library, mods::planInstall(library, g.fastFileDir, pack, {}).op);
    const auto installed = snapshotTree(g.fastFileDir);
    // A launcher's "verify files" puts ONE.FFL back as it came; the pack's archive is gone.
    files::atomicWrite(files::join(g.fastFileDir, "ONE.FFL"), g.before.at("ONE.FFL"));

    const mods::Plan plan = mods::planReinstall(library, g.fastFileDir, "Pair");
    // Only ONE.FFL lost its changes, so the plan rewrites its two sounds (5 and 30) in that one
    // file and leaves TWO.FFL, which still holds sound 12, alone.
    ASSERT_EQ(plan.writes.size(), 2u);
    EXPECT_EQ(plan.op.files.size(), 1u);
    EXPECT_EQ(plan.writes[0].sound.index, 5u);
    EXPECT_EQ(plan.writes[1].sound.index, 30u);
    EXPECT_EQ(plan.writes[0].becomes, "Pair 1");
    EXPECT_EQ(plan.op.what, "install Pair 1 again");
    mods::carryOut(library, plan.op);
    EXPECT_EQ(snapshotTree(g.fastFileDir), installed);

    // Once everything is back, a second reinstall finds nothing to write; after removal,
    // reinstalling the pack is refused.
    EXPECT_TRUE(mods::planReinstall(library, g.fastFileDir, "Pair").nothingToDo());
    mods::carryOut(library, mods::planRemove(library, g.fastFileDir, "Pair").op);
    EXPECT_EQ(snapshotTree(g.fastFileDir), g.before);
    EXPECT_THROW(mods::planReinstall(library, g.fastFileDir, "Pair"), Refused);
}

TEST(ModsStore, PruningDropsOldRestorePointsNeverWhatAnInstalledPackNeeds) {
    TwoFiles g;
    mods::Library library(g.dir.file("mods"));
    const mods::OpenedPack pack(g.dir.file("pack"), library.workFolder());
    mods::carryOut(library, mods::planInstall(library, g.fastFileDir, pack, {}).op);
    mods::carryOut(library, mods::planRemove(library, g.fastFileDir, "Pair").op);
    mods::carryOut(library, mods::planInstall(library, g.fastFileDir, pack, {}).op);
    // With a limit of 1, pruning drops all three restore points. The removal that follows still
    // succeeds, so what the installed pack needs is kept.
    library.setStoreLimit(1);
    EXPECT_EQ(mods::prune(library), 3);
    EXPECT_TRUE(mods::history(library, g.fastFileDir).empty());
    // The installed pack still comes off to the originals.
    mods::carryOut(library, mods::planRemove(library, g.fastFileDir, "Pair").op);
    EXPECT_EQ(snapshotTree(g.fastFileDir), g.before);
}

TEST(ModsTransaction, TheNextStartLeavesAFolderAnotherYowlpadHoldsAndCompletesItOnceFree) {
    // An install cut short between its journal and its renames, in the user's own mods folder.
    for (int step = 1; step < 500; ++step) {
        TwoFiles g;
        const ScopedEnv data("XDG_DATA_HOME", g.dir.file("data"));
        // Held in an optional so it can be closed before the command-line runs use the same mods
        // folder.
        std::optional<mods::Library> library(std::in_place, mods::defaultFolder());
        const mods::OpenedPack pack(g.dir.file("pack"), library->workFolder());
        const mods::Plan plan = mods::planInstall(*library, g.fastFileDir, pack, {});
        // Only a step that leaves the journal written and the renames unfinished is tested; the
        // first such step ends the test.
        if (!leftJournalled(*library, plan, step)) continue;
        const auto cutShort = snapshotTree(g.fastFileDir, true);
        library.reset();

        {
            // Another Yowlpad writing there: any command starts without touching the folder.
            HeldFolder held(g.fastFileDir);
            const CliRun list = runCli({"list", g.fastFileDir + "/ONE.FFL"});
            EXPECT_EQ(list.exitCode, 0) << list.err;
            EXPECT_EQ(list.err, "") << "the start waited for the folder or said something of it";
            EXPECT_EQ(snapshotTree(g.fastFileDir, true), cutShort);
        }
        // With the folder free, this run completes the journalled change, says so on stderr and
        // leaves the journal table empty.
        const CliRun packs = runCli({"pack", "list", "--json", "--game", g.dir.file("game")});
        EXPECT_EQ(packs.exitCode, 0) << packs.err;
        EXPECT_NE(packs.err.find("the change cut short was completed"), std::string::npos) << packs.err;
        EXPECT_NE(snapshotTree(g.fastFileDir), g.before);
        mods::Library after(mods::defaultFolder());
        mods::Statement left(after.db(), "SELECT COUNT(*) FROM journal");
        left.next();
        EXPECT_EQ(left.integer(0), 0);
        return;
    }
    // Reached only if no step from 1 to 499 left a journalled install.
    FAIL() << "no step fell between the journal and the renames";
}
