// Every damaged and hostile input of tests/hostile/ goes through yowlpad-cli the way a user's
// script would hand it over: each command must end within its time with an exit code of its
// own (0, 1 or 2, never a crash), say why on stderr when it refuses or fails, and write nothing
// it does not promise — never a file outside the folder it was given.

#include "platform/files.hpp"
#include "tests/support/clirun.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/gamerules.hpp"
#include "tests/support/naive_rffl.hpp"
#include "tests/support/snapshot.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace yp;
using namespace yp::test;

namespace {

const std::string kCorpus = YOWLPAD_HOSTILE_DIR;

// Longest a command may take on a damaged file before it counts as hung.
constexpr unsigned kHangSeconds = 5;

struct Bounded {
    int exitCode = -1;  // -1 when it did not exit by itself
    int signal = 0;     // the signal that ended it
    bool hung = false;  // killed at its bound
    std::string out, err;

    std::string describe() const {
        if (hung) return "hung (killed after " + std::to_string(kHangSeconds) + " s)";
        if (signal) return "ended by signal " + std::to_string(signal) + "\n" + err;
        return "exit " + std::to_string(exitCode) + "\n" + err;
    }
};

// Runs yowlpad-cli in a child process that is killed when it runs past kHangSeconds.
Bounded runBounded(const std::vector<std::string>& args) {
    const yp::test::CliRun r = yp::test::runCli(args, "", kHangSeconds);
    Bounded run;
    run.exitCode = r.exitCode;
    run.signal = r.signal;
    run.hung = r.hung;
    run.out = r.out;
    run.err = r.err;
    return run;
}

std::map<std::string, std::string> snapshot(const std::string& root) { return test::snapshotTree(root); }
std::vector<std::string> corpus(const std::string& folder) { return test::hostileInputs(folder); }

// What every run must show, whatever the input: it ended by itself, done (0), refused (3) or
// with a failed read or write (4) -- never a usage error, as every command line here is
// well formed, nor the answer "no" that none of these commands gives --, no sanitizer spoke,
// and a refusal or failure says why.
void expectOrderlyEnd(const Bounded& r, const std::string& what) {
    EXPECT_EQ(r.signal, 0) << what << ": " << r.describe();
    EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 3 || r.exitCode == 4) << what << ": " << r.describe();
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << what << ": " << r.err;
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << what << ": " << r.err;
    if (r.exitCode != 0) {
        EXPECT_FALSE(r.err.empty()) << what << ": failed without a word";
    }
}

// A game folder in a temporary folder: `fastfile/` holding the case under test, a catalogue
// and a good WAV beside it, and `out/` for extracted sounds.
struct Scene {
    TempDir d;
    std::string dir = d.mkdir("fastfile");
    std::string wav = d.write("roar.wav", wavBytes(22050, 1, 16, 300));
};

// A successful import of `wav` over the first sound must leave a file the game reads whole: an
// RFFL file read by its table holds the sounds the program listed before, the first one now
// the WAV; a COMMON.FFL walked by RIFF sizes reaches its end, its first record the WAV.
void expectGameReadsTheImport(const std::string& what, bool common, const std::string& beforePath,
                              const std::string& before, const std::string& after, const std::string& wav) {
    if (common) {
        const auto records = walkCommon(after);
        ASSERT_TRUE(records.has_value()) << what << ": the walk by RIFF sizes does not reach the end";
        ASSERT_FALSE(records->empty()) << what;
        EXPECT_TRUE(records->front().data == wav) << what << ": first record is not the WAV";
        if (const auto old = walkCommon(before)) {
            ASSERT_EQ(records->size(), old->size()) << what;
            for (std::size_t k = 1; k < old->size(); ++k) {
                EXPECT_EQ((*records)[k].name, (*old)[k].name) << what << " record " << k;
                EXPECT_TRUE((*records)[k].data == (*old)[k].data) << what << " record " << k << " changed";
            }
        }
        return;
    }
    const auto listed = naiveReadFastFile(beforePath);
    ASSERT_TRUE(listed.ok()) << what << ": imported over a file that does not list";
    const auto sounds = readByTable(after);
    ASSERT_TRUE(sounds.has_value()) << what << ": the result does not read by its table";
    ASSERT_EQ(sounds->size(), listed.recs.size()) << what;
    const auto oldTable = readByTable(before);  // the names stand in the table, which is kept
    for (std::size_t k = 0; k < sounds->size(); ++k) {
        const auto& rec = listed.recs[k];
        const std::string expected = k == 0 ? wav : before.substr(std::size_t(rec.offset), std::size_t(rec.length));
        EXPECT_TRUE((*sounds)[k].data == expected) << what << " sound " << k;
        if (oldTable) {
            EXPECT_EQ((*sounds)[k].name, (*oldTable)[k].name) << what << " sound " << k;
        }
    }
}

} // namespace

TEST(HostileCli, DamagedFastFilesAreReadOnlyAndRefusedOrListed) {
    struct Input {
        std::string corpusFile;
        std::string nameInFolder;  // COMMON.FFL files are read by their name
    };
    std::vector<Input> inputs;
    for (const auto& f : corpus("rffl")) inputs.push_back({f, "SND12.ffl"});
    for (const auto& f : corpus("common")) inputs.push_back({f, "COMMON.FFL"});
    ASSERT_GT(inputs.size(), 40u) << "the corpus in " << kCorpus << " is missing";

    for (const Input& in : inputs) {
        const std::string what = fs::path(in.corpusFile).parent_path().filename().string() + "/" +
                                 fs::path(in.corpusFile).filename().string();
        Scene s;
        const std::string original = files::readWholeFile(in.corpusFile);
        const std::string ffl = s.d.write("fastfile/" + in.nameInFolder, original);
        const auto before = snapshot(s.d.path());

        // Reading commands write nothing at all.
        for (const auto& args : std::vector<std::vector<std::string>>{{"list", ffl}, {"list", ffl, "--json"},
                                                                      {"backups", s.dir}}) {
            const Bounded r = runBounded(args);
            expectOrderlyEnd(r, what + " " + args[0]);
            EXPECT_EQ(snapshot(s.d.path()), before) << what << " " << args[0] << " wrote something";
        }

        // Extracting writes into its folder only, and only plain names.
        const Bounded all = runBounded({"extract", ffl, "--all", s.d.file("out")});
        expectOrderlyEnd(all, what + " extract --all");
        auto after = snapshot(s.d.path());
        for (const auto& [name, bytes] : after) {
            if (name.rfind("out/", 0) == 0) {
                EXPECT_EQ(fs::path(name).parent_path(), "out") << what << ": extracted outside: " << name;
            } else {
                EXPECT_TRUE(before.count(name) && before.at(name) == bytes) << what << ": extract changed " << name;
            }
        }
        const Bounded one = runBounded({"extract", ffl, "0", "-o", s.d.file("one.wav")});
        expectOrderlyEnd(one, what + " extract 0");

        // An import either completes with a file the game reads or leaves the fast file as it
        // was, with no temporary file; the only other file it may leave is the backup, a copy
        // of the original.
        const std::string kept = s.d.write("kept.ffl", original);
        const Bounded imp = runBounded({"import", ffl, "0", s.wav, "--yes"});
        expectOrderlyEnd(imp, what + " import");
        after = snapshot(s.dir);
        EXPECT_FALSE(after.count("tmp.ffl")) << what << ": import left tmp.ffl";
        if (imp.exitCode != 0) {
            EXPECT_EQ(after[in.nameInFolder], original) << what << ": failed import changed the file";
        } else {
            expectGameReadsTheImport(what, in.nameInFolder == "COMMON.FFL", kept, original, after[in.nameInFolder],
                                     s.d.read("roar.wav"));
        }
        for (const auto& [name, bytes] : after)
            if (name != in.nameInFolder && name != "tmp.ffl") {
                EXPECT_EQ(bytes, original) << what << ": import left " << name;
            }
    }
}

TEST(HostileCli, DamagedWavFilesImportWholeOrNotAtAll) {
    const std::string good = rfflBytes({{"sound\\Env\\X\\a.wav", wavBytes(8000, 1, 8, 40)},
                                        {"sound\\Env\\X\\b.wav", wavBytes(8000, 1, 8, 20)}});
    for (const auto& wav : corpus("wav")) {
        const std::string what = fs::path(wav).filename().string();
        Scene s;
        const std::string ffl = s.d.write("fastfile/SND12.ffl", good);
        // --force: the damaged WAVs test the mending of the image, not what the game plays.
        const Bounded r = runBounded({"import", ffl, "1", wav, "--yes", "--force"});
        expectOrderlyEnd(r, what);
        EXPECT_FALSE(files::exists(s.d.file("fastfile/tmp.ffl"))) << what;
        const std::string now = s.d.read("fastfile/SND12.ffl");
        if (r.exitCode != 0) {
            EXPECT_EQ(now, good) << what;
        } else {
            // The last sound (64 bytes) is replaced by the WAV as the game walks it: the file's
            // bytes from the start, cut after its last whole chunk, with the RIFF size set to
            // match. Here every chunk is whole; only the RIFF size is mended.
            std::string bytes = files::readWholeFile(wav);
            writeLE32(reinterpret_cast<unsigned char*>(bytes.data() + 4), std::int32_t(bytes.size() - 8));
            EXPECT_EQ(now.size(), good.size() - 64 + bytes.size()) << what;
            const auto sounds = readByTable(now);
            ASSERT_TRUE(sounds.has_value()) << what << ": the result does not read by its table";
            ASSERT_EQ(sounds->size(), 2u) << what;
            EXPECT_EQ((*sounds)[0].name, "sound\\Env\\X\\a.wav") << what;
            EXPECT_TRUE((*sounds)[0].data == wavBytes(8000, 1, 8, 40)) << what << ": the other sound changed";
            EXPECT_EQ((*sounds)[1].name, "sound\\Env\\X\\b.wav") << what;
            EXPECT_TRUE((*sounds)[1].data == bytes) << what << ": not the WAV's image";
        }
        expectOrderlyEnd(runBounded({"list", ffl}), what + " list after import");
    }
}

TEST(HostileCli, DamagedCataloguesNeverLeadOutsideTheFolder) {
    for (const auto& cat : corpus("catalogue")) {
        const std::string what = fs::path(cat).filename().string();
        Scene s;
        s.d.write("outside.ffl", "not to be touched");
        s.d.write("fastfile/FFINFO.TXT", files::readWholeFile(cat));
        const std::string mine = s.d.write("fastfile/Mine.ffl", rfflBytes({{"sound\\Env\\Mine\\a.wav", wavBytes(8000, 1, 8, 8)}}));
        for (const char* answer : {"--no", "--yes"}) {
            const auto before = snapshot(s.d.path());
            const Bounded r = runBounded({"register", mine, "--path", "sound\\Env\\Mine", answer});
            expectOrderlyEnd(r, what + " register " + answer);
            const auto after = snapshot(s.d.path());
            for (const auto& [name, bytes] : after)
                if (name != "fastfile/FFINFO.TXT") {
                    EXPECT_TRUE(before.count(name) && before.at(name) == bytes) << what << ": register wrote " << name;
                }
            if (r.exitCode != 0) {
                EXPECT_EQ(after, before) << what << ": refused registration wrote";
            }
        }
    }
}

TEST(HostileCli, RestoreRefusesWhatIsNoBackup) {
    struct Case {
        const char* what;
        std::string backupName;  // relative to the scene
        bool makeFolder;
    };
    const std::vector<Case> cases = {
        {"a folder named like a backup", "fastfile/Folder.bak", true},
        {"a backup that is not there", "fastfile/Gone.bak", false},
        {"a fast file offered as its own backup", "fastfile/SND12.ffl", false},
        {"a name of dots", "fastfile/..bak", false},
    };
    for (const Case& c : cases) {
        Scene s;
        s.d.write("fastfile/SND12.ffl", "the fast file");
        if (c.makeFolder) s.d.mkdir(c.backupName);
        const auto before = snapshot(s.d.path());
        const Bounded r = runBounded({"restore", s.d.file(c.backupName)});
        expectOrderlyEnd(r, c.what);
        EXPECT_NE(r.exitCode, 0) << c.what;
        EXPECT_EQ(snapshot(s.d.path()), before) << c.what;
    }
}
