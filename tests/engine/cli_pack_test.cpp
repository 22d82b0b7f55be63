/*
 * Runs the command-line tool's diff and extract commands against fast files built in a temporary
 * folder. diff compares a fast file with its backup: the same base name with a .bak extension in
 * any case, found beside it, in the folder given by --fastfile-dir, or named as a second argument.
 * It prints one tab-separated line per difference, or JSON with --json. It exits 1 when there are
 * differences, 0 when there are none and 2 on trouble, with the message on stderr. extract --all
 * writes each sound that has a plain file name to a folder and records them in pack.json.
 */
#include "platform/files.hpp"
#include "tests/support/clirun.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace yp;
using namespace yp::test;

namespace {

// 8-bit mono at 11,025 Hz; the lengths that diff reports are dataLength + 44, so 300 bytes of data
// give 344.
std::string wav(std::uint32_t dataLength, char fill) {
    return wavBytes({.rate = 11025, .channels = 1, .bits = 8, .dataLength = dataLength, .fill = fill});
}

std::vector<FflEntry> threeSounds() {
    return {{"sound\\Env\\drip.wav", wav(100, 'a')},
            {"sound\\Env\\roar.wav", wav(300, 'b')},
            {"sound\\Env\\hiss.wav", wav(50, 'c')}};
}

} // namespace

// Against the backup, roar.wav grows to 544 bytes, hiss.wav is gone and a new name holding a tab
// and a '%' is added at index 2. The text form writes these as %09 and %25 so the tab-separated
// fields stay apart, while JSON gives the raw name split from its path. Fields are kind, index,
// name, length before and length after, with '-' or null where there is none.
TEST(CliPack, DiffAgainstTheBackupListsEachDifference) {
    auto now = threeSounds();
    now[1].data = wav(500, 'n');
    now.erase(now.begin() + 2);
    now.push_back({"sound\\Env\\A\tB%.wav", wav(10, 'd')});

    TempDir d;
    const std::string ffl = d.write("fastfile/SND12.FFL", rfflBytes(now));
    d.write("fastfile/snd12.BAK", rfflBytes(threeSounds()));
    const std::string lines = "changed\t1\tsound\\Env\\roar.wav\t344\t544\n"
                              "added\t2\tsound\\Env\\A%09B%25.wav\t-\t54\n"
                              "removed\t2\tsound\\Env\\hiss.wav\t94\t-\n";

    const CliRun text = runCli({"diff", ffl});
    EXPECT_EQ(text.exitCode, 1) << text.err;
    EXPECT_EQ(text.out, lines);
    EXPECT_EQ(text.err, "");

    const CliRun json = runCli({"diff", ffl, "--json"});
    EXPECT_EQ(json.exitCode, 1) << json.err;
    EXPECT_EQ(nlohmann::json::parse(json.out), nlohmann::json::parse(R"([
        {"kind": "changed", "beforeIndex": 1, "afterIndex": 1, "name": "roar.wav", "path": "sound\\Env",
         "beforeLength": 344, "afterLength": 544},
        {"kind": "added", "beforeIndex": null, "afterIndex": 2, "name": "A\tB%.wav", "path": "sound\\Env",
         "beforeLength": null, "afterLength": 54},
        {"kind": "removed", "beforeIndex": 2, "afterIndex": null, "name": "hiss.wav", "path": "sound\\Env",
         "beforeLength": 94, "afterLength": null}])"));

    // The backup in another fast-file folder, and any file named on the command line.
    const std::string elsewhere = d.write("game/fastfile/SND12.bak", rfflBytes(now));
    // The backup in the other folder is a copy of the current file, so there is nothing to report:
    // exit 0 and no output.
    const CliRun otherFolder = runCli({"diff", ffl, "--fastfile-dir", d.file("game/fastfile")});
    EXPECT_EQ(otherFolder.exitCode, 0) << otherFolder.err;
    EXPECT_EQ(otherFolder.out, "");
    const CliRun named = runCli({"diff", ffl, d.file("fastfile/snd12.BAK")});
    EXPECT_EQ(named.exitCode, 1) << named.err;
    EXPECT_EQ(named.out, lines);
    const CliRun emptyJson = runCli({"diff", ffl, elsewhere, "--json"});
    EXPECT_EQ(emptyJson.exitCode, 0) << emptyJson.err;
    EXPECT_EQ(nlohmann::json::parse(emptyJson.out), nlohmann::json::array());
}

// Common.bak is found in any case. Both lengths are 20 + 44 = 64 because only the bytes differ.
// The line has no path field.
TEST(CliPack, DiffOfCommonFflFindsCommonBak) {
    TempDir d;
    const std::string a = wav(10, 'a'), b = wav(20, 'b');
    const std::string ffl = d.write("fastfile/common.ffl", commonBytes({{"a.wav", a}, {"b.wav", wav(20, 'z')}}));
    d.write("fastfile/Common.bak", commonBytes({{"a.wav", a}, {"b.wav", b}}));
    const CliRun r = runCli({"diff", ffl});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, "changed\t1\tb.wav\t64\t64\n");
}

TEST(CliPack, DiffTroubleExitsTwo) {
    const std::string sounds = rfflBytes(threeSounds());
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files; // written before the run
        std::vector<std::string> args;                          // "{d}" stands for the folder
        std::string err;                                        // stderr holds this
    };
    const std::vector<Case> cases = {
        {"no backup", {{"SND12.FFL", sounds}}, {"{d}/SND12.FFL"}, "No backup SND12.bak of {d}/SND12.FFL in {d}"},
        {"a backup folder without the backup", {{"SND12.FFL", sounds}, {"other/SND11.bak", sounds}},
         {"{d}/SND12.FFL", "--fastfile-dir", "{d}/other"}, "No backup SND12.bak"},
        {"a backup that is no fast file", {{"SND12.FFL", sounds}, {"SND12.bak", "garbage bytes, not RFFL"}},
         {"{d}/SND12.FFL"}, "Not A Fast File - Incorrect Format"},
        {"a missing file", {{"SND12.bak", sounds}}, {"{d}/SND12.FFL", "{d}/SND12.bak"}, "{d}/SND12.FFL"},
        {"a sound fast file against COMMON.FFL", {{"COMMON.FFL", commonBytes({{"a.wav", wav(1, 'a')}})}, {"x.ffl", sounds}},
         {"{d}/COMMON.FFL", "{d}/x.ffl"}, "is a sound fast file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        auto expand = [&](std::string s) {
            // Expands every {d} in the arguments and in the expected message into this case's
            // folder.
            for (auto at = s.find("{d}"); at != std::string::npos; at = s.find("{d}")) s.replace(at, 3, d.path());
            return s;
        };
        for (const auto& [name, bytes] : c.files) d.write(name, bytes);
        std::vector<std::string> args = {"diff"};
        for (const auto& a : c.args) args.push_back(expand(a));
        const CliRun r = runCli(args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(expand(c.err)), std::string::npos) << r.err;
    }
}

TEST(CliPack, ExtractAllWritesThePacksManifest) {
    TempDir d;
    const std::string ffl = d.write("fastfile/snd12.ffl",
                                    rfflBytes({{"sound\\A\\drip.wav", wav(10, 'a')}, {"sound\\B\\drip.wav", wav(20, 'b')},
                                               {"sound\\../evil.wav", wav(30, 'c')}, {"sound\\B\\b\xE9.wav", wav(40, 'd')}}));
    const CliRun r = runCli({"extract", ffl, "--all", d.file("pack")});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    // Sound 2 is skipped with a message and exit 2, but the rest are still written.
    EXPECT_EQ(r.err, "Sound 2 not written: its name \"../e\" is not a plain file name\n");
    // The second drip.wav becomes drip-1.wav, and the Latin-1 é in the last name is written as
    // UTF-8. Index 2 is left out of the manifest.
    EXPECT_EQ(files::listDir(d.file("pack")),
              (std::vector<std::string>{"b\xC3\xA9.wav", "drip-1.wav", "drip.wav", "pack.json"}));
    EXPECT_EQ(nlohmann::json::parse(d.read("pack/pack.json")), nlohmann::json::parse(R"({
        "fastfile": "snd12.ffl",
        "sounds": [
          {"index": 0, "name": "drip.wav", "path": "sound\\A", "file": "drip.wav"},
          {"index": 1, "name": "drip.wav", "path": "sound\\B", "file": "drip-1.wav"},
          {"index": 3, "name": "b\u00e9.wav", "path": "sound\\B", "file": "b\u00e9.wav"}]})"));
    // The -1 suffix goes to the later duplicate, the one under sound\B.
    EXPECT_EQ(d.read("pack/drip-1.wav"), wav(20, 'b'));
}
