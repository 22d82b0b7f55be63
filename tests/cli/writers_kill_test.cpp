// Every command that writes a user's file, killed with SIGKILL at moments spread over its own
// run on a fast file of tens of megabytes: a crash, a power cut of the process, or a user's
// `kill -9` may land anywhere. After each kill every file the command touches holds either what
// it held before or what the uninterrupted command leaves (a backup, when there is one, the
// original), files change in the order that keeps the user's data safe, and the same command
// run again succeeds and leaves exactly what an uninterrupted run leaves: no temporary file.
//
// One ctest entry per command, so each has its own time bound; the big inputs are made once
// per test program, on first use.

#include "platform/files.hpp"
#include "tests/support/clirun.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/gamerules.hpp"
#include "tests/support/snapshot.hpp"
#include "tests/support/tempdir.hpp"
#include "tests/support/wavgen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <sstream>

using namespace yp;
using namespace yp::test;
namespace fs = std::filesystem;

namespace {

using Snapshot = std::map<std::string, std::string>;

// Kills per command, and the seed that places them: the same moments in every run of the suite.
constexpr int kKills = 30;
constexpr std::uint32_t kSeed = 20240611;
// A command failing after this many kills has said what it had to say.
constexpr int kFailedKillsShown = 3;

constexpr std::size_t kSounds = 160;
constexpr std::size_t kLongSounds = 40;
constexpr std::size_t kImported = 80;                              // the sound an import replaces
const std::vector<std::size_t> kPackChanges = {3, 41, 80, 122, 159};  // the sounds a pack changes

// Bytes that differ from their neighbours and from every other seed's, so a sound moved,
// cut or taken from another place shows in any comparison.
std::string noise(std::size_t n, std::uint64_t seed) {
    std::string s(n, '\0');
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (std::size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        s[i] = char(x >> 56);
    }
    return s;
}

// A game-ready sound (16-bit mono, under the game's 250,000 data bytes) of noise.
std::string noiseWav(std::size_t dataBytes, std::uint64_t seed) {
    return wavWithSamples({.rate = 22050, .channels = 1, .bits = 16}, noise(dataBytes & ~std::size_t(1), seed));
}

std::string soundName(std::size_t i) {
    std::ostringstream n;
    n << 'k' << std::setw(3) << std::setfill('0') << i << ".wav";
    return n.str();
}

std::string internalName(std::size_t i) { return "sound\\Env\\Kill\\" + soundName(i); }

// The inputs every command reads, made on first use in a folder that lives as long as the
// test program. Commands never write here.
class Inputs {
public:
    static Inputs& get() {
        static Inputs inputs;
        return inputs;
    }
    std::string path(const std::string& name) const { return dir_.file(name); }

    // 160 sounds of 200 to 240 KB: 35 MB.
    const std::vector<std::string>& sounds() {
        if (sounds_.empty())
            for (std::size_t i = 0; i < kSounds; ++i) sounds_.push_back(noiseWav(200000 + (i * 7919) % 40000, i + 1));
        return sounds_;
    }
    const std::string& newWav() {
        if (newWav_.empty()) newWav_ = noiseWav(231234, 9001);
        return newWav_;
    }
    std::vector<FflEntry> entries() {
        return namedEntries(sounds(), internalName);
    }
    // The sound fast file, and the same with sound kImported replaced by newWav(), under the
    // name the commands' folders give it (a pack knows the name of the file it came from).
    std::string bigFfl() { return made("source/SND01.ffl", [&] { return rfflBytes(entries()); }); }
    std::string importedFfl() {
        return made("imported/SND01.ffl", [&] {
            auto e = entries();
            e[kImported].data = newWav();
            return rfflBytes(e);
        });
    }
    std::string bigCommon() {
        return made("COMMON.FFL", [&] {
            std::vector<CommonRecord> records;
            for (std::size_t i = 0; i < kSounds; ++i) records.push_back({soundName(i), sounds()[i]});
            return commonBytes(records);
        });
    }
    std::string newWavFile() { return made("in/new.wav", [&] { return newWav(); }); }
    // The pack's new sounds, by index.
    std::map<std::size_t, std::string> packChanges() {
        std::map<std::size_t, std::string> out;
        for (std::size_t i : kPackChanges) out[i] = noiseWav(180000 + i * 301, 5000 + i);
        return out;
    }
    // The fast file's sounds as `extract --all` writes them, with the pack's changes in place.
    std::string pack() {
        const std::string p = path("pack");
        if (!fs::exists(p)) {
            const CliRun r = runCli({"extract", bigFfl(), "--all", p});
            if (r.exitCode != 0) throw std::runtime_error("extract --all of the inputs failed: " + r.err);
            for (const auto& [i, wav] : packChanges()) files::atomicWrite(files::join(p, soundName(i)), wav);
        }
        return p;
    }
    // For the extract, whose cost is a file made durable per sound: 40 sounds of about 880 KB
    // (longer than the game plays; an extract copies bytes), 35 MB again.
    const std::vector<std::string>& longSounds() {
        if (longSounds_.empty())
            for (std::size_t i = 0; i < kLongSounds; ++i) longSounds_.push_back(noiseWav(870000 + i * 523, 3000 + i));
        return longSounds_;
    }
    std::string longFfl() {
        return made("long/SND01.ffl", [&] { return rfflBytes(namedEntries(longSounds(), internalName)); });
    }
    // An extract of an earlier, small fast file whose sounds have the same names.
    std::string earlierExtract() {
        const std::string p = path("earlier");
        if (!fs::exists(p)) {
            std::vector<std::string> small;
            for (std::size_t i = 0; i < kLongSounds; ++i) small.push_back(noiseWav(100 + i, 7000 + i));
            const std::string ffl = dir_.write("earlier-source/SND01.ffl", rfflBytes(namedEntries(small, internalName)));
            const CliRun r = runCli({"extract", ffl, "--all", p});
            if (r.exitCode != 0) throw std::runtime_error("extract --all of the small file failed: " + r.err);
        }
        return p;
    }
    // 5.5 s of 48 kHz stereo float: a sound editor's export, converted to what the game plays.
    std::string toneWav() {
        return made("in/tone.wav", [] {
            return makeWav({.rate = 48000, .channels = 2, .seconds = 5.5, .encoding = Encoding::Float32});
        });
    }
    // A catalogue of 3,000 levels.
    std::string catalogue() {
        return made("FFINFO.TXT", [] {
            std::string text = "graphics\\Env\\Menus;menus.ffl\r\n";
            for (int i = 0; i < 3000; ++i)
                text += "sound\\Env\\Level" + std::to_string(i) + ";Level" + std::to_string(i) + ".ffl\r\n";
            return text;
        });
    }

private:
    std::string made(const std::string& name, const std::function<std::string()>& bytes) {
        const std::string p = path(name);
        if (!fs::exists(p)) dir_.write(name, bytes());
        return p;
    }

    TempDir dir_;
    std::vector<std::string> sounds_;
    std::vector<std::string> longSounds_;
    std::string newWav_;
};

void copyInto(const std::string& from, const std::string& to) {
    fs::create_directories(fs::path(to).parent_path());
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// A temporary file of the program's own, as a killed run may leave it: ".<target>.yp-<16 hex>.tmp".
bool isOwnTemporary(const std::string& relativePath) {
    static const std::regex pattern(R"(\..+\.yp-[0-9a-fA-F]{16}\.tmp)");
    return std::regex_match(fs::path(relativePath).filename().string(), pattern);
}

// Differences between two states of a folder, named without their bytes.
std::string differences(const Snapshot& got, const Snapshot& want) {
    std::ostringstream out;
    for (const auto& [name, bytes] : got) {
        const auto w = want.find(name);
        if (w == want.end())
            out << "  " << name << " (" << bytes.size() << " bytes) should not be there\n";
        else if (w->second != bytes)
            out << "  " << name << " holds " << bytes.size() << " bytes, not the " << w->second.size() << " expected\n";
    }
    for (const auto& [name, bytes] : want)
        if (!got.count(name)) out << "  " << name << " is missing\n";
    return out.str();
}

// How each file stands against the state before the command and after it.
enum class Stand { Before, After, Neither };

Stand standOf(const Snapshot& now, const Snapshot& before, const Snapshot& after, const std::string& name) {
    // Missing, or the bytes: compared in place, as the files run to tens of megabytes.
    const auto find = [&](const Snapshot& s) -> const std::string* {
        const auto it = s.find(name);
        return it == s.end() ? nullptr : &it->second;
    };
    const auto same = [](const std::string* x, const std::string* y) { return x && y ? *x == *y : x == y; };
    const std::string *n = find(now), *b = find(before), *a = find(after);
    if (same(n, b)) return Stand::Before;
    if (same(n, a)) return Stand::After;
    return Stand::Neither;
}

struct KillCase {
    const char* name;
    // Lays out the command's folder `work` as the user had it; returns the command's arguments.
    std::function<std::vector<std::string>(const std::string& work)> prepare;
    // Pairs {first, then}: `then` may hold its new content only once `first` holds its own.
    std::vector<std::pair<std::string, std::string>> order;
    // A file whose new content means the command's work is done, so that running it again
    // would rightly be refused (a restored backup is gone, a registered file is registered):
    // once it holds that, the folder must be exactly what the uninterrupted run leaves.
    std::string doneOnceNew;
    // The uninterrupted command's result, held against what it should be (worked out apart
    // from the program).
    std::function<void(const std::string& work)> checkComplete;
};

std::vector<std::string> packWavs() {
    std::vector<std::string> wavs;
    for (std::size_t i = 0; i < kSounds; ++i) wavs.push_back(files::join(Inputs::get().pack(), soundName(i)));
    return wavs;
}

std::vector<KillCase> killCases() {
    return {
        {"ImportIntoASoundFastFile",
         [](const std::string& work) {
             Inputs& in = Inputs::get();
             copyInto(in.bigFfl(), work + "/fastfile/SND01.ffl");
             return std::vector<std::string>{"import", work + "/fastfile/SND01.ffl", std::to_string(kImported),
                                             in.newWavFile()};
         },
         {{"fastfile/SND01.bak", "fastfile/SND01.ffl"}},
         "",
         [](const std::string& work) {
             EXPECT_TRUE(files::readWholeFile(work + "/fastfile/SND01.ffl") == files::readWholeFile(Inputs::get().importedFfl()))
                 << "the import does not hold the new sound in place of the old one";
         }},
        {"ImportIntoCommonFfl",
         [](const std::string& work) {
             Inputs& in = Inputs::get();
             copyInto(in.bigCommon(), work + "/fastfile/COMMON.FFL");
             return std::vector<std::string>{"import", work + "/fastfile/COMMON.FFL", soundName(kImported),
                                             in.newWavFile()};
         },
         {{"fastfile/Common.bak", "fastfile/COMMON.FFL"}},
         "",
         [](const std::string& work) {
             const auto walked = walkCommon(files::readWholeFile(work + "/fastfile/COMMON.FFL"));
             ASSERT_TRUE(walked) << "the game's walk of COMMON.FFL breaks";
             ASSERT_EQ(walked->size(), kSounds);
             for (std::size_t i = 0; i < kSounds; ++i)
                 EXPECT_TRUE((*walked)[i].data == (i == kImported ? Inputs::get().newWav() : Inputs::get().sounds()[i]))
                     << "record " << i;
         }},
        {"ApplyAPack",
         [](const std::string& work) {
             Inputs& in = Inputs::get();
             copyInto(in.bigFfl(), work + "/fastfile/SND01.ffl");
             return std::vector<std::string>{"apply", work + "/fastfile/SND01.ffl", in.pack()};
         },
         {{"fastfile/SND01.bak", "fastfile/SND01.ffl"}},
         "",
         [](const std::string& work) {
             const auto sounds = readByTable(files::readWholeFile(work + "/fastfile/SND01.ffl"));
             ASSERT_TRUE(sounds) << "the game cannot read the applied file by its table";
             ASSERT_EQ(sounds->size(), kSounds);
             const auto changes = Inputs::get().packChanges();
             for (std::size_t i = 0; i < kSounds; ++i) {
                 const auto c = changes.find(i);
                 EXPECT_TRUE((*sounds)[i].data == (c != changes.end() ? c->second : Inputs::get().sounds()[i])) << "sound " << i;
             }
         }},
        {"BuildOverAnExistingFile",
         [](const std::string& work) {
             copyInto(Inputs::get().bigFfl(), work + "/out/LEVEL.ffl");
             std::vector<std::string> args = {"build", work + "/out/LEVEL.ffl", "--path", "sound\\Env\\Rebuilt"};
             for (const std::string& wav : packWavs()) args.push_back(wav);
             return args;
         },
         {},
         "",
         [](const std::string& work) {
             const auto sounds = readByTable(files::readWholeFile(work + "/out/LEVEL.ffl"));
             ASSERT_TRUE(sounds) << "the game cannot read the built file by its table";
             const auto wavs = packWavs();
             ASSERT_EQ(sounds->size(), wavs.size());
             for (std::size_t i = 0; i < wavs.size(); ++i) {
                 EXPECT_EQ((*sounds)[i].name, "sound\\Env\\Rebuilt\\" + soundName(i));
                 EXPECT_TRUE((*sounds)[i].data == files::readWholeFile(wavs[i])) << "sound " << i;
             }
         }},
        {"RestoreABackup",
         [](const std::string& work) {
             Inputs& in = Inputs::get();
             copyInto(in.importedFfl(), work + "/fastfile/SND01.ffl");
             copyInto(in.bigFfl(), work + "/fastfile/SND01.bak");
             return std::vector<std::string>{"restore", work + "/fastfile/SND01.bak"};
         },
         {{"fastfile/SND01.ffl", "fastfile/SND01.bak"}},
         "fastfile/SND01.bak",
         [](const std::string& work) {
             EXPECT_TRUE(files::readWholeFile(work + "/fastfile/SND01.ffl") == files::readWholeFile(Inputs::get().bigFfl()))
                 << "the restored file is not the backup's bytes";
         }},
        {"ConvertOverAnExistingWav",
         [](const std::string& work) {
             fs::create_directories(work + "/out");
             files::atomicWrite(work + "/out/conv.wav", noiseWav(50000, 1234));
             return std::vector<std::string>{"convert", Inputs::get().toneWav(), work + "/out/conv.wav", "--rate", "22050",
                                             "--mono"};
         },
         {},
         "",
         [](const std::string& work) {
             // 5.5 s at 22,050 Hz, 16-bit mono: the 44-byte header and 242,550 data bytes.
             EXPECT_EQ(files::fileSize(work + "/out/conv.wav"), 44 + 242550);
         }},
        {"RegisterInTheCatalogue",
         [](const std::string& work) {
             Inputs& in = Inputs::get();
             copyInto(in.catalogue(), work + "/fastfile/FFINFO.TXT");
             fs::create_directories(work + "/fastfile");
             files::atomicWrite(work + "/fastfile/NEWLEVEL.ffl", rfflBytes({{"sound\\Env\\NewLevel\\a.wav", noiseWav(100, 1)}}));
             return std::vector<std::string>{"register", work + "/fastfile/NEWLEVEL.ffl", "--path", "sound\\Env\\NewLevel"};
         },
         {},
         "fastfile/FFINFO.TXT",
         [](const std::string& work) {
             EXPECT_TRUE(files::readWholeFile(work + "/fastfile/FFINFO.TXT") ==
                         files::readWholeFile(Inputs::get().catalogue()) + "sound\\Env\\NewLevel;NEWLEVEL.ffl\r\n")
                 << "the catalogue did not gain exactly the new line";
         }},
        {"ExtractAllOverAnEarlierExtract",
         [](const std::string& work) {
             Inputs& in = Inputs::get();
             copyInto(in.earlierExtract(), work + "/pack");
             return std::vector<std::string>{"extract", in.longFfl(), "--all", work + "/pack"};
         },
         {},
         "",
         [](const std::string& work) {
             for (std::size_t i = 0; i < kLongSounds; ++i)
                 EXPECT_TRUE(files::readWholeFile(work + "/pack/" + soundName(i)) == Inputs::get().longSounds()[i]) << "sound " << i;
         }},
    };
}

// Named by its command in the test's name and in any failure.
void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

class WritersKill : public ::testing::TestWithParam<KillCase> {};

} // namespace

TEST_P(WritersKill, LeavesTheOldFilesOrTheNewOnesAndTheNextRunFinishes) {
    const KillCase& c = GetParam();
    TempDir scene;
    const std::string work = scene.file("work");
    const auto lay = [&] {
        fs::remove_all(work);
        fs::create_directories(work);
        return c.prepare(work);
    };

    // The uninterrupted run: what the folder holds before and after, and how long it takes.
    const std::vector<std::string> args = lay();
    const Snapshot before = snapshotTree(work, true);
    const CliRun complete = runCli(args);
    ASSERT_EQ(complete.exitCode, 0) << complete.err;
    const Snapshot after = snapshotTree(work, true);
    ASSERT_TRUE(before != after) << "the command changed nothing";
    for (const auto& [name, bytes] : after)
        EXPECT_FALSE(isOwnTemporary(name) || fs::path(name).filename() == "tmp.ffl")
            << "an uninterrupted run left " << name;
    c.checkComplete(work);
    if (HasFailure()) return;
    const auto took = complete.elapsed;
    RecordProperty("run_microseconds", std::to_string(took.count()));

    // Moments spread evenly over the run, each placed at random within its share.
    std::mt19937 random(kSeed);
    std::uniform_real_distribution<double> within(0.0, 1.0);
    int failedKills = 0;
    for (int k = 0; k < kKills && failedKills < kFailedKillsShown; ++k) {
        const auto at = std::chrono::microseconds(std::int64_t(double(took.count()) * (k + within(random)) / kKills));
        lay();
        runCliKilledAfter(args, at);
        const Snapshot now = snapshotTree(work, true);
        std::vector<std::string> problems;

        // Each file as it was or as the command leaves it; the command's own temporary files
        // may stay behind a kill, until the next run.
        std::vector<std::string> names;
        for (const Snapshot* s : {&before, &after, &now})
            for (const auto& [name, bytes] : *s) names.push_back(name);
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        for (const std::string& name : names) {
            if (now.count(name) && !before.count(name) && !after.count(name)) {
                if (!isOwnTemporary(name)) problems.push_back(name + " appeared, and is no temporary file of the program's");
            } else if (standOf(now, before, after, name) == Stand::Neither) {
                problems.push_back(name + " is neither as it was nor as the command leaves it (" +
                                   (now.count(name) ? std::to_string(now.at(name).size()) + " bytes" : "missing") + ")");
            }
        }
        for (const auto& [first, then] : c.order)
            if (standOf(now, before, after, then) == Stand::After && standOf(now, before, after, first) != Stand::After)
                problems.push_back(then + " was changed while " + first + " was not yet in place");

        const bool done = !c.doneOnceNew.empty() && standOf(now, before, after, c.doneOnceNew) == Stand::After;
        if (!done) {
            const CliRun again = runCli(args);
            if (again.exitCode != 0)
                problems.push_back("the run after the kill ended with " + std::to_string(again.exitCode) + ": " + again.err);
            const Snapshot finished = snapshotTree(work, true);
            if (finished != after) problems.push_back("the run after the kill left:\n" + differences(finished, after));
        } else if (now != after) {
            problems.push_back(c.doneOnceNew + " says the work is done, but the folder holds:\n" +
                               differences(now, after));
        }

        if (!problems.empty()) {
            ++failedKills;
            std::string all;
            for (const std::string& p : problems) all += "  " + p + "\n";
            ADD_FAILURE() << "killed " << at.count() << " us into a run of " << took.count() << " us:\n" << all;
        }
    }
    if (failedKills >= kFailedKillsShown) ADD_FAILURE() << "stopped after " << failedKills << " failed kills";
}

INSTANTIATE_TEST_SUITE_P(Commands, WritersKill, ::testing::ValuesIn(killCases()),
                         [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });
