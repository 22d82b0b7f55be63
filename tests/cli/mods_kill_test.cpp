// A sound mod's install over two fast files, and its removal, killed with SIGKILL at moments
// spread over each run (fixed seed). After each kill, the next start of any command (here
// `pack list`, which completes a change cut short before it reads) must find every fast file
// whole and either as it was or as the uninterrupted command leaves it, the database agreeing
// with the files (the pack listed exactly when the files hold it, nothing changed outside
// Yowlpad), and the same command run again must finish the work with nothing left behind.

#include "platform/files.hpp"
#include "tests/support/clirun.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/gamerules.hpp"
#include "tests/support/modpacks.hpp"
#include "tests/support/scopedenv.hpp"
#include "tests/support/snapshot.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <random>

using namespace yp;
using namespace yp::test;
namespace fs = std::filesystem;

namespace {

constexpr int kKills = 30;
constexpr std::uint32_t kSeed = 20261216;
constexpr int kFailedKillsShown = 3;
constexpr std::size_t kSounds = 100;  // per fast file, of about 200 KB: two files of 20 MB

using Snapshot = std::map<std::string, std::string>;

std::string levelOf(const std::string& file) { return file.substr(5, 1); }

std::string kSound(std::size_t i, const std::string& level) {
    return noiseSound(190000 + i * 97, std::uint64_t(std::stoi(level)) * 1000 + i);
}

// The game before the install and the pack: made once for both tests.
class Scene {
public:
    static Scene& get() {
        static Scene scene;
        return scene;
    }

    std::string gameBefore() const { return dir_.file("before/game"); }
    std::string pack() const { return dir_.file("pack"); }
    const Snapshot& before() const { return before_; }

private:
    Scene() {
        for (const std::string name : {"LEVEL1.FFL", "LEVEL2.FFL"}) {
            std::vector<FflEntry> entries;
            for (std::size_t i = 0; i < kSounds; ++i)
                entries.push_back({"sound\\Env\\" + levelOf(name) + "\\k" + std::to_string(i) + ".wav", kSound(i, levelOf(name))});
            dir_.write("before/game/fastfile/" + name, rfflBytes(entries));
        }
        std::vector<ModSound> sounds;
        for (std::size_t i : {4, 37, 71, 99})
            for (const std::string file : {"LEVEL1.FFL", "LEVEL2.FFL"})
                sounds.push_back({file, i, std::string("k").append(std::to_string(i)).append(".wav"),
                                  std::string("sound\\Env\\").append(levelOf(file)),
                                  sha256Hex(kSound(i, levelOf(file))),
                                  noiseSound(150000 + i * 13, 9000 + i + std::uint64_t(std::stoi(levelOf(file)))), ""});
        writePackFolder(pack(), "Heavy", "1", sounds);
        before_ = snapshotTree(gameBefore() + "/fastfile");
    }

    TempDir dir_;
    Snapshot before_;
};

struct KillCase {
    const char* name;
    bool install;  // else the remove
};

void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

class ModsKill : public ::testing::TestWithParam<KillCase> {};

std::string differences(const Snapshot& now, const Snapshot& old, const Snapshot& fresh) {
    std::string out;
    for (const auto& [name, bytes] : now)
        if (!old.count(name) || (old.at(name) != bytes && (!fresh.count(name) || fresh.at(name) != bytes)))
            out += "  " + name + " (" + std::to_string(bytes.size()) + " bytes) is neither as it was nor as it is after\n";
    for (const auto& [name, bytes] : old)
        if (!now.count(name)) out += "  " + name + " is missing\n";
    return out;
}

} // namespace

TEST_P(ModsKill, TheNextStartFindsOldOrNewFilesAndADatabaseThatAgrees) {
    const KillCase& c = GetParam();
    Scene& scene = Scene::get();
    TempDir work;
    const std::string game = work.file("game"), data = work.file("data");
    const ScopedEnv dataHome("XDG_DATA_HOME", data);
    const std::string stash = work.file("stash");
    const std::vector<std::string> install = {"pack", "install", scene.pack(), "--game", game};
    // The game and the user's mods as the command finds them; for the remove, as the install
    // left them, in the same places (the database knows the game by its folder).
    fs::create_directories(stash);
    fs::copy(scene.gameBefore(), stash + "/game", fs::copy_options::recursive);
    fs::create_directories(stash + "/data");
    if (!c.install) {
        fs::copy(stash, work.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        const CliRun r = runCli(install);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        fs::remove_all(stash);
        fs::create_directories(stash);
        fs::copy(game, stash + "/game", fs::copy_options::recursive);
        fs::copy(data, stash + "/data", fs::copy_options::recursive);
    }
    const auto lay = [&] {
        fs::remove_all(game);
        fs::remove_all(data);
        fs::copy(stash + "/game", game, fs::copy_options::recursive);
        fs::copy(stash + "/data", data, fs::copy_options::recursive);
    };
    lay();
    const Snapshot installed = [&] {
        if (!c.install) return snapshotTree(game + "/fastfile");
        const CliRun r = runCli(install);
        if (r.exitCode != 0) ADD_FAILURE() << r.err;
        return snapshotTree(game + "/fastfile");
    }();
    if (HasFailure()) return;
    const Snapshot& old = c.install ? scene.before() : installed;
    const Snapshot& fresh = c.install ? installed : scene.before();
    ASSERT_NE(old, fresh);
    const std::vector<std::string> args =
        c.install ? install : std::vector<std::string>{"pack", "remove", "Heavy", "--game", game};
    // Whether the database holds the pack, by what a player asks: the list, which must not find
    // anything changed from outside.
    const auto listed = [&](std::string& problem) -> std::optional<bool> {
        const CliRun list = runCli({"pack", "list", "--json", "--game", game});
        if (list.exitCode != 0) {
            problem = "pack list ended with " + std::to_string(list.exitCode) + ": " + list.err;
            return std::nullopt;
        }
        return nlohmann::json::parse(list.out).size() == 1;
    };

    lay();
    const CliRun complete = runCli(args);
    ASSERT_EQ(complete.exitCode, 0) << complete.err;
    ASSERT_EQ(snapshotTree(game + "/fastfile", true), fresh) << "the uninterrupted run left other files";
    for (const auto& [name, bytes] : fresh) {
        ASSERT_TRUE(readByTable(bytes)) << "the game cannot read " << name;
    }
    const auto took = complete.elapsed;
    RecordProperty("run_microseconds", std::to_string(took.count()));

    std::mt19937 random(kSeed + (c.install ? 0 : 1));
    std::uniform_real_distribution<double> within(0.0, 1.0);
    int failed = 0, sawOld = 0, sawNew = 0;
    for (int k = 0; k < kKills && failed < kFailedKillsShown; ++k) {
        const auto at = std::chrono::microseconds(std::int64_t(double(took.count()) * (k + within(random)) / kKills));
        lay();
        runCliKilledAfter(args, at);
        std::vector<std::string> problems;
        std::string problem;
        const std::optional<bool> holdsPack = listed(problem);  // the next start
        if (!problem.empty()) problems.push_back(problem);
        Snapshot now = snapshotTree(game + "/fastfile");
        std::erase_if(now, [](const auto& e) { return fs::path(e.first).filename().string().front() == '.'; });
        const bool isOld = now == old, isNew = now == fresh;
        if (!isOld && !isNew) problems.push_back("the fast files are neither old nor new:\n" + differences(now, old, fresh));
        sawOld += isOld;
        sawNew += isNew;
        if (holdsPack && (isOld || isNew) && *holdsPack != (c.install ? isNew : isOld))
            problems.push_back(std::string("the database ") + (*holdsPack ? "lists" : "does not list") +
                               " the pack while the files are " + (isNew ? "new" : "old"));
        if (isOld) {
            const CliRun again = runCli(args);
            if (again.exitCode != 0) problems.push_back("the run after the kill ended with " + std::to_string(again.exitCode) + ": " + again.err);
        }
        if (snapshotTree(game + "/fastfile", true) != fresh && problems.empty())
            problems.push_back("after the next run the folder is not what an uninterrupted run leaves:\n" +
                               differences(snapshotTree(game + "/fastfile", true), fresh, fresh));
        if (!problems.empty()) {
            ++failed;
            std::string all;
            for (const std::string& p : problems) all += "  " + p + "\n";
            ADD_FAILURE() << "killed " << at.count() << " us into a run of " << took.count() << " us:\n" << all;
        }
    }
    if (failed >= kFailedKillsShown) ADD_FAILURE() << "stopped after " << failed << " failed kills";
    RecordProperty("kills_finding_old_files", sawOld);
    RecordProperty("kills_finding_new_files", sawNew);
}

INSTANTIATE_TEST_SUITE_P(Changes, ModsKill,
                         ::testing::Values(KillCase{"InstallOverTwoFastFiles", true}, KillCase{"Remove", false}),
                         [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });
