#include "fastfile/listing.hpp"
#include "sound/backup.hpp"
#include "sound/extract.hpp"
#include "sound/gameready.hpp"
#include "sound/packapply.hpp"
#include "sound/packdiff.hpp"
#include "sound/packfolder.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/gamerules.hpp"
#include "tests/support/snapshot.hpp"
#include "tests/support/tempdir.hpp"
#include "tests/support/thrown.hpp"
#include "tests/support/wavgen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <sys/stat.h>

namespace yp::test {
bool operator==(const GameSound& a, const GameSound& b) { return a.name == b.name && a.data == b.data; }
} // namespace yp::test

using namespace yp;
using namespace yp::test;

namespace {

// A WAV the game plays, `n` sample bytes of `fill`.
std::string readyWav(std::uint32_t n, char fill) { return wavBytes({.rate = 22050, .dataLength = n, .fill = fill}); }

// A fast file of five sounds, two of them sharing a name, as a sound fast file or as COMMON.FFL
// (whose records are kept apart by separators other than FF FF, which must stay as they are).
// Everything the tests expect is built from `sounds` here, never read from the program.
struct Game {
    bool common = false;
    RfflOptions layout;
    std::vector<std::string> names = {"drip.wav", "roar.wav", "drip.wav", "b\xE9te.wav", "wind.wav"};
    std::vector<std::string> separators = {std::string("\x01\x02", 2), std::string("\0\0", 2), "ab",
                                           std::string("\xFF\xFE", 2), std::string("\xFF\xFF", 2)};
    std::vector<std::string> sounds = {readyWav(300, 'a'), readyWav(5000, 'b'), readyWav(120, 'c'),
                                       readyWav(2000, 'd'), readyWav(64, 'e')};
    TempDir dir;

    std::string shown() const { return common ? "Common.ffl" : "SND12.FFL"; }
    std::string fileName() const { return common ? "COMMON.FFL" : "SND12.FFL"; }
    std::string folder() const { return dir.file("fastfile"); }
    std::string path() const { return folder() + "/" + fileName(); }
    std::string pack() const { return dir.file("pack"); }

    std::string internal(std::size_t i) const { return "sound\\Env\\L" + std::to_string(i % 2) + "\\" + names[i]; }
    std::string bytesWith(const std::vector<std::string>& data) const {
        if (common) {
            std::vector<CommonRecord> records;
            for (std::size_t i = 0; i < data.size(); ++i) records.push_back({names[i], data[i], separators[i]});
            return commonBytes(records);
        }
        std::vector<FflEntry> entries;
        for (std::size_t i = 0; i < data.size(); ++i) entries.push_back({internal(i), data[i]});
        return rfflBytes(entries, layout);
    }
    std::string write() const { return dir.write("fastfile/" + fileName(), bytesWith(sounds)); }
    std::vector<GameSound> asTheGameReads(const std::vector<std::string>& data) const {
        std::vector<GameSound> out;
        for (std::size_t i = 0; i < data.size(); ++i) out.push_back({common ? names[i] : internal(i), data[i]});
        return out;
    }
    std::optional<std::vector<GameSound>> gameReads() const {
        const std::string now = dir.read("fastfile/" + fileName());
        return common ? walkCommon(now) : readByTable(now);
    }
    pack::ApplyOptions options(std::vector<std::string>* log = nullptr) const {
        pack::ApplyOptions o;
        o.shownName = shown();
        o.fastFileDir = folder();
        if (log) o.log = [log](const std::string& line) { log->push_back(line); };
        return o;
    }
    void extract() const { pack::extractAll(path(), shown(), listSounds(path()).recs, pack()); }

    struct Edit {
        std::size_t index;
        std::string file;   // in the pack
        std::string bytes;
    };
    // Writes each edited WAV into the pack; gives the sounds the fast file is to hold once applied.
    std::vector<std::string> edit(const std::vector<Edit>& edits) const {
        std::vector<std::string> out = sounds;
        for (const Edit& e : edits) {
            out[e.index] = e.bytes;
            dir.write("pack/" + e.file, e.bytes);
        }
        return out;
    }
};

ino_t inodeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

} // namespace

// Extract, change two sounds (one shorter, one longer), apply: exactly those two differ, in a
// file both the program and the game's own rules read back.
TEST(PackApply, RoundTripReplacesExactlyTheChangedSounds) {
    struct Case { const char* what; bool common; RfflOptions layout; };
    std::vector<Case> cases = {{"sound fast file", false, {}}, {"COMMON.FFL", true, {}}};
    for (const NamedLayout& l : foreignLayouts()) cases.push_back({l.what, false, l.options});
    for (const Case& c : cases) {
        Game g;
        g.common = c.common;
        g.layout = c.layout;
        const std::string original = g.bytesWith(g.sounds);
        const std::string path = g.write();
        const ino_t oldInode = inodeOf(path);
        g.extract();

        // One shorter, one longer.
        std::vector<std::string> changed = g.edit({{1, "roar.wav", readyWav(40, 'B')}, {3, "b\xC3\xA9te.wav", readyWav(9000, 'D')}});

        const pack::ApplyPlan plan = pack::planApply(path, g.pack());
        EXPECT_TRUE(plan.fromManifest) << c.what;
        EXPECT_EQ(plan.unchanged, 3u) << c.what;
        ASSERT_EQ(plan.changes.size(), 2u) << c.what;
        EXPECT_EQ(plan.changes[0].index, 1u);
        EXPECT_EQ(plan.changes[0].name, "roar.wav");
        EXPECT_EQ(plan.changes[0].oldLength, std::int64_t(g.sounds[1].size()));
        EXPECT_EQ(plan.changes[0].newLength, std::int64_t(changed[1].size()));
        EXPECT_EQ(plan.changes[1].index, 3u);
        EXPECT_EQ(plan.changes[1].name, "b\xE9te.wav");
        EXPECT_EQ(plan.changes[1].wavPath, g.pack() + "/b\xC3\xA9te.wav");
        EXPECT_EQ(plan.changes[1].newLength, std::int64_t(changed[3].size()));
        EXPECT_FALSE(plan.anyUnready()) << c.what;

        std::vector<std::string> log;
        const pack::ApplyResult result = pack::applyPack(plan, g.options(&log));
        ASSERT_EQ(result.outcome, pack::ApplyOutcome::Applied) << c.what;
        EXPECT_EQ(result.newLengths, (std::vector<std::int64_t>{std::int64_t(changed[1].size()), std::int64_t(changed[3].size())}));

        // Byte for byte the file the same layout holds with the two sounds replaced: every other
        // sound, name, separator and table field where it belongs.
        EXPECT_EQ(g.dir.read("fastfile/" + g.fileName()), g.bytesWith(changed)) << c.what;
        // The layouts the game's rules read (names padded other than to four bytes are the
        // program's to read, not the game's).
        const bool gameReadsIt = c.common || readByTable(original).has_value();
        if (gameReadsIt) {
            EXPECT_EQ(g.gameReads(), std::optional(g.asTheGameReads(changed))) << c.what;
        }
        const std::vector<WavRec> recs = listSounds(path).recs;
        ASSERT_EQ(recs.size(), changed.size()) << c.what;
        for (std::size_t i = 0; i < recs.size(); ++i) {
            EXPECT_EQ(recs[i].name, g.names[i]) << c.what << i;
            EXPECT_EQ(extract::readSound(path, recs[i].offset, recs[i].length), changed[i]) << c.what << i;
        }

        // One backup, holding the original: the old file itself under a second name.
        EXPECT_EQ(result.backup.outcome, backup::BackupOutcome::Made) << c.what;
        const auto bak = backup::findBackup(g.shown(), g.folder());
        ASSERT_TRUE(bak) << c.what;
        EXPECT_EQ(files::readWholeFile(*bak), original) << c.what;
        EXPECT_EQ(inodeOf(*bak), oldInode) << c.what;
        // What changed, against that backup: exactly the two sounds.
        const std::vector<pack::SoundDifference> diff = pack::diffFastFiles(*bak, path);
        ASSERT_EQ(diff.size(), 2u) << c.what;
        for (std::size_t k = 0; k < 2; ++k) {
            const std::size_t i = k == 0 ? 1 : 3;
            EXPECT_EQ(diff[k].kind, pack::DiffKind::Changed) << c.what;
            EXPECT_EQ(diff[k].beforeIndex, std::optional<std::size_t>(i)) << c.what;
            EXPECT_EQ(diff[k].afterIndex, std::optional<std::size_t>(i)) << c.what;
            EXPECT_EQ(diff[k].name, g.names[i]) << c.what;
            EXPECT_EQ(diff[k].beforeLength, std::int64_t(g.sounds[i].size())) << c.what;
            EXPECT_EQ(diff[k].afterLength, std::int64_t(changed[i].size())) << c.what;
        }
        const std::string shownBak = backup::backupName(g.shown());
        const std::string shownUpper = g.common ? "COMMON.FFL" : "SND12.FFL";
        EXPECT_EQ(log, (std::vector<std::string>{
                           "Importing " + g.pack() + "/roar.wav To Overwrite roar.wav In " + g.shown(),
                           "Importing " + g.pack() + "/b\xC3\xA9te.wav To Overwrite b\xC3\xA9te.wav In " + g.shown(),
                           shownUpper + " Backed Up"}))
            << c.what;
        EXPECT_EQ(files::listDir(g.folder()), (std::vector<std::string>{g.fileName(), shownBak})) << c.what;

        // Applying the same pack again finds nothing to do.
        const pack::ApplyPlan again = pack::planApply(path, g.pack());
        EXPECT_TRUE(again.changes.empty()) << c.what;
        EXPECT_EQ(pack::applyPack(again, g.options()).outcome, pack::ApplyOutcome::NothingToApply) << c.what;

        // A later change keeps the first backup as it is.
        changed[0] = readyWav(777, 'A');
        g.dir.write("pack/drip.wav", changed[0]);
        log.clear();
        const pack::ApplyResult second = pack::applyPack(pack::planApply(path, g.pack()), g.options(&log));
        ASSERT_EQ(second.outcome, pack::ApplyOutcome::Applied) << c.what;
        EXPECT_EQ(second.backup.outcome, backup::BackupOutcome::Exists) << c.what;
        EXPECT_EQ(log.back(), "Backup " + shownBak + " Exists") << c.what;
        EXPECT_EQ(files::readWholeFile(*bak), original) << c.what;
        EXPECT_EQ(g.dir.read("fastfile/" + g.fileName()), g.bytesWith(changed)) << c.what;
        if (gameReadsIt) {
            EXPECT_EQ(g.gameReads(), std::optional(g.asTheGameReads(changed))) << c.what;
        }
        EXPECT_EQ(files::listDir(g.folder()), (std::vector<std::string>{g.fileName(), shownBak})) << c.what;
    }
}

// A pack WAV is compared with its sound as the apply would write it: an ID3 tag after the data,
// or a RIFF size larger than the file, is left out or mended, and what remains may be the sound
// itself (no change). A sound stored with a RIFF size of 0 (as a streaming writer leaves it)
// is written mended, so the same WAV with a tag is a change; so is any other byte.
TEST(PackApply, AWavIsComparedWithItsSoundAsItWouldBeWritten) {
    Game g;
    g.sounds[3].replace(4, 4, le32(0));
    const std::string path = g.write();
    g.extract();
    const std::string id3 = "TAG" + std::string(125, 'i');
    g.dir.write("pack/roar.wav", g.sounds[1] + id3);
    std::string tooLarge = g.sounds[4];
    tooLarge.replace(4, 4, le32(std::uint32_t(tooLarge.size())));
    g.dir.write("pack/wind.wav", tooLarge);
    g.dir.write("pack/b\xC3\xA9te.wav", g.sounds[3] + id3);
    std::string lastByte = g.sounds[0];
    lastByte.back() = 'z';
    g.dir.write("pack/drip.wav", lastByte);

    const pack::ApplyPlan plan = pack::planApply(path, g.pack());
    std::vector<std::size_t> changed;
    for (const pack::PlannedChange& c : plan.changes) changed.push_back(c.index);
    EXPECT_EQ(changed, (std::vector<std::size_t>{0, 3}));
    EXPECT_EQ(plan.unchanged, 3u);
}

// Without a manifest the WAVs are matched by the names extract all gives, in any case.
TEST(PackApply, MatchesByFileNameWithoutAManifest) {
    Game g;
    const std::string path = g.write();
    g.extract();
    files::removeFile(g.pack() + "/pack.json");
    files::removeFile(g.pack() + "/drip-2.wav");
    files::renameFile(g.pack() + "/wind.wav", g.pack() + "/WIND.WAV");
    g.dir.write("pack/notes.txt", "not a sound");
    const std::vector<std::string> changed = g.edit({{2, "DRIP-2.wav", readyWav(10, 'x')}, {4, "WIND.WAV", readyWav(1000, 'y')}});

    const pack::ApplyPlan plan = pack::planApply(path, g.pack());
    EXPECT_FALSE(plan.fromManifest);
    EXPECT_EQ(plan.unchanged, 3u);
    ASSERT_EQ(plan.changes.size(), 2u);
    EXPECT_EQ(plan.changes[0].index, 2u);
    EXPECT_EQ(plan.changes[0].wavPath, g.pack() + "/DRIP-2.wav");
    EXPECT_EQ(plan.changes[1].index, 4u);
    ASSERT_EQ(pack::applyPack(plan, g.options()).outcome, pack::ApplyOutcome::Applied);
    EXPECT_EQ(g.dir.read("fastfile/SND12.FFL"), g.bytesWith(changed));
}

// A pack that does not fit the file is refused while planning, naming what is wrong; nothing
// anywhere is written.
TEST(PackApply, RefusesAPackThatDoesNotFitTheFile) {
    struct Case {
        const char* what;
        std::function<void(const Game&)> spoil;
        const char* kind;                     // "Refused", "FormatError" or "IoError"
        std::vector<std::string> mentions;    // parts of the message
    };
    const auto editManifest = [](const Game& g, const std::function<void(pack::Manifest&)>& edit) {
        pack::Manifest m = *pack::readManifest(g.pack());
        edit(m);
        pack::writeManifest(g.pack(), m);
    };
    const std::vector<Case> cases = {
        {"manifest names a sound past the end",
         [&](const Game& g) { editManifest(g, [](pack::Manifest& m) { m.sounds.push_back({9, "ghost.wav", "sound\\X", "ghost.wav"}); }); },
         "Refused", {"sound 9 \"ghost.wav\" in sound\\X", "does not have"}},
        {"manifest names a sound the index does not hold",
         [&](const Game& g) { editManifest(g, [](pack::Manifest& m) { m.sounds[1].name = "howl.wav"; }); },
         "Refused", {"sound 1 \"howl.wav\"", "does not have"}},
        {"manifest names a sound in another folder",
         [&](const Game& g) { editManifest(g, [](pack::Manifest& m) { m.sounds[0].path = "sound\\Env\\L9"; }); },
         "Refused", {"sound 0 \"drip.wav\" in sound\\Env\\L9"}},
        {"manifest made from another fast file",
         [&](const Game& g) { editManifest(g, [](pack::Manifest& m) { m.fastFile = "SND13.FFL"; }); },
         "Refused", {"SND13.FFL", "SND12.FFL"}},
        {"a WAV the manifest does not list",
         [](const Game& g) { g.dir.write("pack/extra.wav", readyWav(8, 'z')); },
         "Refused", {"extra.wav", "does not list"}},
        {"without a manifest, a WAV that names no sound",
         [](const Game& g) {
             files::removeFile(g.pack() + "/pack.json");
             g.dir.write("pack/howl.Wav", readyWav(8, 'z'));
         },
         "Refused", {"howl.Wav", "name no sound of SND12.FFL"}},
        {"without a manifest, one sound twice",
         [](const Game& g) {
             files::removeFile(g.pack() + "/pack.json");
             g.dir.write("pack/ROAR.wav", readyWav(8, 'z'));
         },
         "Refused", {"ROAR.wav and roar.wav"}},
        {"a WAV cut short", [](const Game& g) { g.dir.write("pack/roar.wav", readyWav(5000, 'q').substr(0, 1000)); },
         "FormatError", {"roar.wav", "truncated"}},
        {"not a WAV at all", [](const Game& g) { g.dir.write("pack/roar.wav", "hello, this is text"); },
         "FormatError", {"roar.wav", "not a WAV file"}},
        {"a WAV that cannot be read", [](const Game&) {}, "IoError", {"wind.wav", "Input/output error"}},
        {"a malformed manifest", [](const Game& g) { g.dir.write("pack/pack.json", "{"); }, "FormatError", {"pack.json", "not JSON"}},
    };
    for (const Case& c : cases) {
        Game g;
        const std::string path = g.write();
        g.extract();
        c.spoil(g);
        const auto before = snapshotTree(g.dir.path());
        if (c.kind == std::string("IoError")) faults::failReadsFrom(g.pack() + "/wind.wav", 0);
        std::string kind = "none", message;
        try {
            pack::planApply(path, g.pack());
        } catch (const Refused& e) {
            kind = "Refused", message = e.what();
        } catch (const FormatError& e) {
            kind = "FormatError", message = e.what();
        } catch (const IoError& e) {
            kind = "IoError", message = e.what();
        }
        faults::disarm();
        EXPECT_EQ(kind, c.kind) << c.what << ": " << message;
        for (const std::string& part : c.mentions) EXPECT_NE(message.find(part), std::string::npos) << c.what << ": " << message;
        EXPECT_EQ(snapshotTree(g.dir.path()), before) << c.what;
    }
}

// A change to the fast file or to a pack WAV after the plan was made refuses the apply, also
// when another program replaces the fast file while the new one is being built.
TEST(PackApply, RefusesWhatChangedAfterPlanning) {
    struct Case { const char* what; bool fastFile; bool duringBuild; };
    const std::vector<Case> cases = {
        {"the fast file rewritten", true, false},
        {"a pack WAV rewritten", false, false},
        {"the fast file replaced while the new one is built", true, true},
    };
    for (const Case& c : cases) {
        Game g;
        const std::string original = g.bytesWith(g.sounds);
        const std::string path = g.write();
        g.extract();
        g.dir.write("pack/roar.wav", readyWav(40, 'B'));
        const pack::ApplyPlan plan = pack::planApply(path, g.pack());
        ASSERT_EQ(plan.changes.size(), 1u) << c.what;
        const std::string rewritten = g.bytesWith({readyWav(1, 'n')});
        const auto change = [&] {
            if (!c.fastFile) {
                g.dir.write("pack/roar.wav", readyWav(41, 'C'));
                return;
            }
            // As another program saves it: written whole beside it, then renamed over it.
            const std::string beside = g.dir.write("fastfile/other.new", rewritten);
            ASSERT_EQ(std::rename(beside.c_str(), path.c_str()), 0);
        };
        if (c.duringBuild)
            faults::atStep(3, change);
        else
            change();
        const auto packBefore = snapshotTree(g.pack());
        const auto message = messageThrown<Refused>([&] { pack::applyPack(plan, g.options()); });
        faults::disarm();
        ASSERT_TRUE(message) << c.what;
        EXPECT_NE(message->find(c.fastFile ? path : g.pack() + "/roar.wav"), std::string::npos) << c.what << ": " << *message;
        EXPECT_EQ(snapshotTree(g.folder()), (std::map<std::string, std::string>{{"SND12.FFL", c.fastFile ? rewritten : original}}))
            << c.what;
        EXPECT_EQ(snapshotTree(g.pack()), packBefore) << c.what;
    }
}

// A full disk at any step leaves the fast file as it was and no temporary file; the backup,
// when it was made before the disk filled, holds that same file.
TEST(PackApply, FullDiskAtEveryStepChangesNothing) {
    for (const bool common : {false, true}) {
        bool applied = false;
        for (int n = 1; !applied && n < 400; ++n) {
            Game g;
            g.common = common;
            const std::string original = g.bytesWith(g.sounds);
            const std::string path = g.write();
            g.extract();
            const std::vector<std::string> changed = g.edit({{0, "drip.wav", readyWav(4000, 'A')}, {4, "wind.wav", readyWav(3, 'E')}});
            const pack::ApplyPlan plan = pack::planApply(path, g.pack());
            faults::failStep(n);
            pack::ApplyOutcome outcome = pack::ApplyOutcome::NothingToApply;
            std::string error;
            try {
                outcome = pack::applyPack(plan, g.options()).outcome;
            } catch (const IoError& e) {
                error = e.what();
            }
            faults::disarm();
            const std::string at = (common ? "COMMON.FFL step " : "SND12.FFL step ") + std::to_string(n);
            if (outcome == pack::ApplyOutcome::Applied) {
                applied = true;
                EXPECT_EQ(g.dir.read("fastfile/" + g.fileName()), g.bytesWith(changed)) << at;
                continue;
            }
            // Stopped: by the disk, or by a backup that could not be made and was not gone on without.
            EXPECT_TRUE(!error.empty() || outcome == pack::ApplyOutcome::BackupDeclined) << at;
            if (!error.empty()) {
                EXPECT_NE(error.find("No space left on device"), std::string::npos) << at << error;
            }
            auto left = snapshotTree(g.folder());
            const std::string bak = backup::backupName(g.shown());
            if (left.count(bak)) {
                EXPECT_EQ(left[bak], original) << at;
                left.erase(bak);
            }
            EXPECT_EQ(left, (std::map<std::string, std::string>{{g.fileName(), original}})) << at;
        }
        EXPECT_TRUE(applied) << (common ? "COMMON.FFL" : "SND12.FFL");
    }
}

// Sounds the game would not play are refused, naming each with its reasons, unless the apply
// converts them; converted, they are game-ready in the file.
TEST(PackApply, UnreadySoundsAreRefusedUnlessConverted) {
    for (const bool common : {false, true}) {
        Game g;
        g.common = common;
        const std::string original = g.bytesWith(g.sounds);
        const std::string path = g.write();
        g.extract();
        writeWav(g.pack() + "/roar.wav", {.rate = 48000, .channels = 2, .seconds = 0.2, .encoding = Encoding::Float32});
        g.dir.write("pack/wind.wav", readyWav(50, 'W'));
        const pack::ApplyPlan plan = pack::planApply(path, g.pack());
        ASSERT_EQ(plan.changes.size(), 2u);
        EXPECT_TRUE(plan.anyUnready());
        EXPECT_FALSE(plan.changes[0].verdict.ready());
        EXPECT_TRUE(plan.changes[1].verdict.ready());

        const auto before = snapshotTree(g.dir.path());
        const auto refused = messageThrown<Refused>([&] { pack::applyPack(plan, g.options()); });
        ASSERT_TRUE(refused);
        EXPECT_EQ(*refused, "The game will not play " + g.pack() + "/roar.wav: " + plan.changes[0].verdict.text());
        EXPECT_EQ(snapshotTree(g.dir.path()), before);

        pack::ApplyOptions options = g.options();
        std::vector<std::string> log;
        options.log = [&](const std::string& line) { log.push_back(line); };
        options.convert = true;
        const pack::ApplyResult result = pack::applyPack(plan, options);
        ASSERT_EQ(result.outcome, pack::ApplyOutcome::Applied);
        ASSERT_TRUE(result.conversions.at(0));
        EXPECT_FALSE(result.conversions.at(1));
        EXPECT_NE(std::find(log.begin(), log.end(), "Converted " + g.pack() + "/roar.wav To " + *result.conversions[0]), log.end());
        const auto read = g.gameReads();
        ASSERT_TRUE(read);
        ASSERT_EQ(read->size(), 5u);
        EXPECT_TRUE(gameready::checkBytes((*read)[1].data).ready());
        EXPECT_EQ(std::int64_t((*read)[1].data.size()), result.newLengths[0]);
        EXPECT_EQ((*read)[4].data, readyWav(50, 'W'));
        for (std::size_t i : {0u, 2u, 3u}) EXPECT_EQ((*read)[i].data, g.sounds[i]) << i;
        EXPECT_EQ(files::readWholeFile(*backup::findBackup(g.shown(), g.folder())), original);
    }
}

// Where the folder cannot hold a second name the backup is a copy; where no backup can be made
// the user decides, and No changes nothing.
TEST(PackApply, BackupIsCopiedWhereLinksCannotBeMadeAndDeclinedChangesNothing) {
    for (const int err : {EXDEV, EPERM, EMLINK}) {
        Game g;
        const std::string original = g.bytesWith(g.sounds);
        const std::string path = g.write();
        const ino_t oldInode = inodeOf(path);
        g.extract();
        g.dir.write("pack/roar.wav", readyWav(40, 'B'));
        const pack::ApplyPlan plan = pack::planApply(path, g.pack());
        faults::failLinks(err);
        const pack::ApplyResult result = pack::applyPack(plan, g.options());
        faults::disarm();
        ASSERT_EQ(result.outcome, pack::ApplyOutcome::Applied) << err;
        EXPECT_EQ(result.backup.outcome, backup::BackupOutcome::Made) << err;
        EXPECT_EQ(g.dir.read("fastfile/SND12.bak"), original) << err;
        EXPECT_NE(inodeOf(g.folder() + "/SND12.bak"), oldInode) << err;
    }

    for (const bool yes : {false, true}) {
        Game g;
        const std::string original = g.bytesWith(g.sounds);
        const std::string path = g.write();
        g.extract();
        g.dir.mkdir("fastfile/snd12.BAK");  // takes the backup's name
        g.dir.write("pack/roar.wav", readyWav(40, 'B'));
        const pack::ApplyPlan plan = pack::planApply(path, g.pack());
        pack::ApplyOptions options = g.options();
        std::vector<std::string> asked;
        options.askProceed = [&](const std::string& q) {
            asked.push_back(q);
            return yes;
        };
        const pack::ApplyResult result = pack::applyPack(plan, options);
        EXPECT_EQ(asked, std::vector<std::string>{"Cannot Backup SND12.FFL Proceed?"}) << yes;
        EXPECT_EQ(files::listDir(g.folder()), (std::vector<std::string>{"SND12.FFL", "snd12.BAK"})) << yes;
        if (yes) {
            EXPECT_EQ(result.outcome, pack::ApplyOutcome::Applied);
            EXPECT_EQ(result.backup.outcome, backup::BackupOutcome::FailedGoOn);
            EXPECT_NE(g.dir.read("fastfile/SND12.FFL"), original);
        } else {
            EXPECT_EQ(result.outcome, pack::ApplyOutcome::BackupDeclined);
            EXPECT_EQ(g.dir.read("fastfile/SND12.FFL"), original);
        }
    }
}

// Progress counts the new file's bytes to its end; a Cancel at any point changes nothing.
TEST(PackApply, ProgressCountsTheNewFileAndCancelChangesNothing) {
    Game g;
    const std::string original = g.bytesWith(g.sounds);
    const std::string path = g.write();
    g.extract();
    const std::vector<std::string> changed = g.edit({{3, "b\xC3\xA9te.wav", readyWav(100000, 'D')}});
    const pack::ApplyPlan plan = pack::planApply(path, g.pack());
    const auto before = snapshotTree(g.dir.path());

    std::vector<std::size_t> told;
    pack::ApplyOptions counting = g.options();
    counting.progress = [&](std::size_t done, std::size_t total) {
        EXPECT_EQ(total, g.bytesWith(changed).size());
        told.push_back(done);
        return true;
    };
    {
        // Counted on a copy of the folder, so the same plan can then be cancelled at each call.
        TempDir other;
        const std::string copy = other.write("SND12.FFL", original);
        pack::ApplyPlan copied = plan;
        copied.fastFilePath = copy;
        copied.identity = files::identityOf(copy);
        counting.fastFileDir = other.path();
        ASSERT_EQ(pack::applyPack(copied, counting).outcome, pack::ApplyOutcome::Applied);
        EXPECT_EQ(other.read("SND12.FFL"), g.bytesWith(changed));
    }
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), g.bytesWith(changed).size());

    for (std::size_t stopAt = 0; stopAt < told.size(); ++stopAt) {
        std::size_t calls = 0;
        pack::ApplyOptions options = g.options();
        options.progress = [&](std::size_t, std::size_t) { return calls++ < stopAt; };
        EXPECT_EQ(pack::applyPack(plan, options).outcome, pack::ApplyOutcome::Cancelled) << stopAt;
        EXPECT_EQ(snapshotTree(g.dir.path()), before) << stopAt;
    }
}
