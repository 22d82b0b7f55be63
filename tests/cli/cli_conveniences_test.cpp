// What a modder new to the command line runs into: fast files named as the game knows them,
// audio that is not yet a WAV, and a converted file's name.
#include "platform/files.hpp"
#include "tests/support/clirun.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/prerequisite.hpp"
#include "tests/support/scopedenv.hpp"
#include "tests/support/snapshot.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

#include <memory>

using namespace yp;
using namespace yp::test;

namespace {

// A game installed under Wine, found through its prefix's registry as the window finds it.
struct WineGame {
    TempDir d;
    CliCopy cli;  // no override file beside the program decides first
    std::vector<std::unique_ptr<ScopedEnv>> env;
    std::string fastfile;

    WineGame() {
        d.write("home/.wine/system.reg",
                "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win32\n\n"
                "[Software\\\\Fox Interactive\\\\Aliens versus Predator] 1700000000\n"
                "\"Install Path\"=\"C:\\\\AVP\"\n");
        fastfile = d.mkdir("home/.wine/drive_c/AVP/fastfile");
        d.write("home/.wine/drive_c/AVP/fastfile/FFINFO.TXT", "sound\\Env\\Colony;Colony.ffl\r\n");
        d.write("home/.wine/drive_c/AVP/fastfile/Colony.ffl",
                rfflBytes({{"sound\\Env\\Colony\\drip.wav", wavBytes(22050, 1, 16, 300)},
                           {"sound\\Env\\Colony\\hum.wav", wavBytes(22050, 1, 16, 500)}}));
        d.write("home/.wine/drive_c/AVP/AvP.exe", "MZ");
        for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
                 {"HOME", d.file("home")}, {"WINEPREFIX", ""}, {"XDG_CONFIG_HOME", d.file("config")},
                 {"XDG_DATA_HOME", d.file("data")}, {"YOWLPAD_REGISTRY", d.file("config/store.reg")}})
            env.push_back(std::make_unique<ScopedEnv>(name, value));
    }
};

bool haveSox() { return runProgram("sh", {"-c", "command -v sox"}).exitCode == 0; }

} // namespace

// A bare name is the game's fast file (in any case); a file of that name where the command
// runs comes first, and a name found nowhere is said to be missing.
TEST(CliConveniences, ABareFastFileNameIsLookedForInTheGame) {
    WineGame g;
    const CliRun listed = runCli({"list", "colony.FFL"}, g.d.path());
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("0\tdrip.wav\t"), std::string::npos) << listed.out;

    const std::string wav = g.d.write("roar.wav", wavBytes(22050, 1, 16, 900));
    const CliRun imported = runCli({"import", "Colony.ffl", "hum.wav", wav}, g.d.path());
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    // Backed up where the game's fast file is, as the window would.
    EXPECT_EQ(files::listDir(g.fastfile), (std::vector<std::string>{"Colony.bak", "Colony.ffl", "FFINFO.TXT"}));

    g.d.write("Colony.ffl", rfflBytes({{"sound\\Mine\\mine.wav", wavBytes(8000, 1, 8, 10)}}));
    EXPECT_NE(runCli({"list", "Colony.ffl"}, g.d.path()).out.find("mine.wav"), std::string::npos);

    const CliRun missing = runCli({"list", "Nowhere.ffl"}, g.d.path());
    EXPECT_EQ(missing.exitCode, 4);
    EXPECT_NE(missing.err.find("Nowhere.ffl"), std::string::npos) << missing.err;
}

// FLAC (or any audio the converter reads) is refused before anything is written, pointing at
// --convert; with --convert it goes in converted.
TEST(CliConveniences, AudioThatIsNoWavPointsAtConvert) {
    if (!haveSox()) YOWLPAD_PREREQUISITE_MISSING("sox makes the FLAC input");
    TempDir d;
    const std::string ffl = d.write("fastfile/SND1.FFL", rfflBytes({{"sound\\A\\a.wav", wavBytes(22050, 1, 16, 300)}}));
    ASSERT_EQ(runProgram("sox", {"-n", "-r", "22050", "-c", "1", d.file("song.flac"), "synth", "0.5", "sine", "300"}).exitCode, 0);
    const auto before = snapshotTree(d.path(), true);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"import", ffl, "0", d.file("song.flac")},
          std::vector<std::string>{"build", d.file("fastfile/NEW.ffl"), d.file("song.flac")}}) {
        const CliRun r = runCli(args);
        EXPECT_EQ(r.exitCode, 3) << args[0];
        EXPECT_NE(r.err.find("FLAC"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--convert converts it"), std::string::npos) << r.err;
        EXPECT_TRUE(snapshotTree(d.path(), true) == before) << args[0] << " wrote something";
    }
    const CliRun imported = runCli({"import", ffl, "0", d.file("song.flac"), "--convert"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_NE(imported.out.find("converted to 16-bit mono at 22,050 Hz, 0.5 s"), std::string::npos) << imported.out;
    const CliRun built = runCli({"build", d.file("fastfile/NEW.ffl"), "--convert", d.file("song.flac")});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    EXPECT_EQ(runCli({"list", d.file("fastfile/NEW.ffl")}).out.substr(0, 11), "0\tsong.wav\t");
    EXPECT_EQ(runCli({"check", ffl, d.file("fastfile/NEW.ffl")}).exitCode, 0);
}

// The result of convert is a WAV and is named so; a folder takes the input's name.
TEST(CliConveniences, ConvertNamesItsOutputAsAWav) {
    TempDir d;
    const std::string in = d.write("in/roar.wav", wavBytes(44100, 2, 16, 4000));
    const std::string out = d.mkdir("out");
    const CliRun wrong = runCli({"convert", in, d.file("out/roar.mp3")});
    EXPECT_EQ(wrong.exitCode, 3);
    EXPECT_NE(wrong.err.find("does not end in .wav"), std::string::npos) << wrong.err;
    EXPECT_TRUE(files::listDir(out).empty());

    const CliRun folder = runCli({"convert", in, out});
    ASSERT_EQ(folder.exitCode, 0) << folder.err;
    EXPECT_EQ(files::listDir(out), std::vector<std::string>{"roar.wav"});
    EXPECT_EQ(runCli({"check", d.file("out/roar.wav")}).exitCode, 0);
}
