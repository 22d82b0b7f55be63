// The game index held against an independent walk of a generated game's files (each read by
// the game's own rules and hashed apart from the program), and its refresh, which reads again
// only the fast files that changed.

#include "mods/gameindex.hpp"
#include "mods/library.hpp"
#include "platform/ascii.hpp"
#include "platform/files.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/gamegen.hpp"
#include "tests/support/readfile.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

using namespace yp;
using namespace yp::test;
namespace fs = std::filesystem;

namespace {

// fast file, index, name, path, SHA-256.
using Found = WalkedSound;

std::vector<Found> walk(const std::string& ff, const GameShape& shape) { return walkGeneratedGame(ff, shape); }

std::vector<Found> asFound(const std::vector<mods::IndexedSound>& sounds) {
    std::vector<Found> out;
    for (const auto& s : sounds) out.push_back({s.fastFile, s.index, s.name, s.path, s.sha});
    return out;
}

// The walk's groups of two or more sounds with the same bytes, each group's members in order.
std::set<std::vector<Found>> walkedCopies(const std::vector<Found>& all) {
    std::map<std::string, std::vector<Found>> bySha;
    for (const Found& f : all) bySha[f.sha].push_back(f);
    std::set<std::vector<Found>> out;
    for (auto& [sha, group] : bySha)
        if (group.size() > 1) out.insert(group);
    return out;
}

void expectAgrees(mods::GameIndex& index, const std::vector<Found>& walked) {
    const std::vector<mods::IndexedSound> all = index.find("");
    ASSERT_EQ(asFound(all), walked);
    std::map<std::string, std::int64_t> count;
    for (const Found& f : walked) ++count[f.sha];
    for (const auto& s : all) ASSERT_EQ(s.copies, count[s.sha]) << s.fastFile << " " << s.index;

    std::set<std::vector<Found>> groups;
    for (const mods::CopyGroup& g : index.copies()) {
        for (const auto& s : g.sounds) EXPECT_EQ(s.sha, g.sha);
        groups.insert(asFound(g.sounds));
    }
    EXPECT_EQ(groups, walkedCopies(walked));
}

struct IndexedGame {
    TempDir dir;
    GameShape shape;
    std::string ff;
    mods::Library library;
    mods::GameIndex index;

    explicit IndexedGame(GameShape s)
        : shape(s), ff(writeGeneratedGame(dir.path() + "/game", s)), library(dir.path() + "/data"), index(library, ff) {}
};

} // namespace

TEST(GameIndex, AgreesWithTheGamesOwnReadingOfEveryFile) {
    IndexedGame g({.fastFiles = 12, .soundsPerFile = 20, .sharedPool = 30, .sharedPerFile = 5});
    const mods::IndexRefresh first = g.index.refresh();
    EXPECT_EQ(first.read.size(), 12u);
    EXPECT_TRUE(first.problems.empty()) << first.problems.front();
    const std::vector<Found> walked = walk(g.ff, g.shape);
    ASSERT_EQ(walked.size(), 240u);
    expectAgrees(g.index, walked);
    ASSERT_FALSE(g.index.copies().empty()) << "the generated game shares sounds";

    // Formats and verdicts as the header says: the generator's 24-bit sounds are not played.
    std::size_t unready = 0;
    for (const auto& s : g.index.find("")) {
        if (s.verdict.empty()) {
            EXPECT_EQ(s.format, "PCM 22,050 Hz 16-bit mono") << s.name;
        } else {
            ++unready;
            EXPECT_EQ(s.format, "PCM 22,050 Hz 24-bit mono") << s.name;
        }
    }
    EXPECT_GT(unready, 0u);
}

TEST(GameIndex, SearchTakesAnyPartOfTheNamePathOrWholeInternalNameInAnyCase) {
    IndexedGame g({});
    g.index.refresh();
    const std::vector<Found> walked = walk(g.ff, g.shape);
    for (const std::string pattern : {"SHARED007", "shared0", "level03", "Env\\Level03\\L03S00", "l04s019.wav",
                                      "\\shared", "c01", "Sound\\ENV", ".WAV", "no such sound"}) {
        std::vector<Found> expected;
        for (const Found& f : walked) {
            const std::string whole = f.path.empty() ? f.name : f.path + "\\" + f.name;
            if (lowerAscii(whole).find(lowerAscii(pattern)) != std::string::npos) expected.push_back(f);
        }
        EXPECT_EQ(asFound(g.index.find(pattern)), expected) << pattern;
    }
    // Characters that mean something to SQL patterns are plain characters here.
    EXPECT_TRUE(g.index.find("%").empty());
    EXPECT_TRUE(g.index.find("_").empty());
}

TEST(GameIndex, SearchFoldsTheCapitalsOfTheGamesLatin1Names) {
    TempDir dir;
    const std::string ff = dir.mkdir("game/fastfile");
    files::atomicWrite(ff + "/FFINFO.TXT", "sound\\Env\\Ete;ETE.FFL\r\n");
    files::atomicWrite(ff + "/COMMON.FFL", commonBytes({{"a.wav", wavBytes(22050, 1, 16, 10)}}));
    // Latin-1 bytes, as the game writes its names: "CRÉATURE.wav" in "sound\Env\Été", and a
    // multiplication sign, which has no small letter.
    files::atomicWrite(ff + "/ETE.FFL", rfflBytes({{"sound\\Env\\\xC9t\xE9\\CR\xC9" "ATURE.wav", wavBytes(22050, 1, 16, 20)},
                                                 {"sound\\Env\\\xC9t\xE9\\2\xD7" "4.wav", wavBytes(22050, 1, 16, 30)}}));
    mods::Library library(dir.path() + "/data");
    mods::GameIndex index(library, ff);
    index.refresh();
    const auto names = [&](const std::string& pattern) {
        std::vector<std::string> out;
        for (const auto& s : index.find(pattern)) out.push_back(s.name);
        return out;
    };
    const std::vector<std::string> creature = {"CR\u00C9ATURE.wav"}, both = {"CR\u00C9ATURE.wav", "2\u00D74.wav"};
    EXPECT_EQ(names("cr\u00E9ature"), creature);
    EXPECT_EQ(names("CR\u00C9ATURE"), creature);
    EXPECT_EQ(names("\u00E9t\u00E9\\"), both);
    EXPECT_EQ(names("ENV\\\u00C9T\u00C9"), both);
    EXPECT_EQ(names("2\u00D74"), std::vector<std::string>{"2\u00D74.wav"});
    EXPECT_EQ(names("2\u00F74"), std::vector<std::string>{}) << "the division sign is another letter";
}

TEST(GameIndex, RefreshReadsOnlyTheFilesThatChangedAndDropsThoseGone) {
    IndexedGame g({});
    ASSERT_EQ(g.index.refresh().read.size(), 12u);

    const mods::IndexRefresh again = g.index.refresh();
    EXPECT_TRUE(again.read.empty());
    EXPECT_EQ(again.kept, 12u);

    // One level file changed as a mod would change it (one sound of other bytes; its
    // modification time moves with the write).
    files::atomicWrite(g.ff + "/L05.FFL", generatedLevelBytes(g.shape, 5, 3));
    const mods::IndexRefresh changed = g.index.refresh();
    EXPECT_EQ(changed.read, std::vector<std::string>{"L05.FFL"});
    EXPECT_EQ(changed.kept, 11u);
    expectAgrees(g.index, walk(g.ff, g.shape));

    // Same size, other bytes: told by the modification time alone.
    const std::string before = readFile(g.ff + "/L06.FFL");
    std::string same = before;
    same[same.size() - 1] ^= 0x55;
    const auto mtime = fs::last_write_time(g.ff + "/L06.FFL");
    files::atomicWrite(g.ff + "/L06.FFL", same);
    fs::last_write_time(g.ff + "/L06.FFL", mtime + std::chrono::seconds(2));
    EXPECT_EQ(g.index.refresh().read, std::vector<std::string>{"L06.FFL"});
    expectAgrees(g.index, walk(g.ff, g.shape));

    // A fast file gone drops out, and is said to be missing.
    fs::remove(g.ff + "/L07.FFL");
    const mods::IndexRefresh gone = g.index.refresh();
    EXPECT_EQ(gone.dropped, std::vector<std::string>{"L07.FFL"});
    EXPECT_TRUE(gone.read.empty());
    ASSERT_EQ(gone.problems.size(), 1u);
    EXPECT_NE(gone.problems[0].find("L07.FFL is missing"), std::string::npos) << gone.problems[0];
    expectAgrees(g.index, walk(g.ff, g.shape));

    // The index lives in the user's database: a new index over it reads nothing again.
    mods::Library reopened(g.dir.path() + "/data");
    mods::GameIndex later(reopened, g.ff);
    EXPECT_TRUE(later.refresh().read.empty());
    expectAgrees(later, walk(g.ff, g.shape));
}

TEST(GameIndex, AFileThatIsNoFastFileIsAProblemNotAnError) {
    IndexedGame g({.fastFiles = 4, .soundsPerFile = 6, .sharedPool = 3, .sharedPerFile = 2});
    files::atomicWrite(g.ff + "/L02.FFL", "not a fast file at all");
    const mods::IndexRefresh r = g.index.refresh();
    EXPECT_EQ(r.read.size(), 4u);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_NE(r.problems[0].find("L02.FFL"), std::string::npos) << r.problems[0];
    for (const auto& s : g.index.find("")) EXPECT_NE(s.fastFile, "L02.FFL");
    // Kept as it is until it changes: not read again, still said.
    const mods::IndexRefresh again = g.index.refresh();
    EXPECT_TRUE(again.read.empty());
    EXPECT_EQ(again.problems, r.problems);
}

TEST(GameIndex, RefreshCanBeCancelledAndResumes) {
    IndexedGame g({});
    const mods::IndexRefresh cut = g.index.refresh([](std::size_t done, std::size_t, const std::string&) { return done < 4; });
    EXPECT_TRUE(cut.cancelled);
    EXPECT_EQ(cut.read.size(), 4u);
    const mods::IndexRefresh rest = g.index.refresh();
    EXPECT_EQ(rest.read.size(), 8u);
    EXPECT_EQ(rest.kept, 4u);
    expectAgrees(g.index, walk(g.ff, g.shape));
}

TEST(GameIndex, AWholeGameOfTenThousandSounds) {
    // The size the index is made for: 100 fast files, 10,000 sounds, 300 sounds shared.
    IndexedGame g({.fastFiles = 100, .soundsPerFile = 100, .sharedPool = 300, .sharedPerFile = 10});
    EXPECT_EQ(g.index.refresh().read.size(), 100u);
    const std::vector<Found> walked = walk(g.ff, g.shape);
    ASSERT_EQ(walked.size(), 10000u);
    expectAgrees(g.index, walked);

    files::atomicWrite(g.ff + "/L42.FFL", generatedLevelBytes(g.shape, 42, 17));
    const mods::IndexRefresh changed = g.index.refresh();
    EXPECT_EQ(changed.read, std::vector<std::string>{"L42.FFL"});
    EXPECT_EQ(changed.kept, 99u);
    expectAgrees(g.index, walk(g.ff, g.shape));
}
