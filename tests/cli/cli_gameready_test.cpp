// yowlpad-cli and sounds the game would not play: `check` names them (in a WAV, a fast file,
// COMMON.FFL, a game folder), and `import` and `build` refuse them, convert them on the way or
// write them as they are.
#include "platform/files.hpp"
#include "tests/support/clirun.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/gamerules.hpp"
#include "tests/support/scopedenv.hpp"
#include "tests/support/tempdir.hpp"
#include "tests/support/tone.hpp"
#include "tests/support/wavgen.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace yp;
using namespace yp::test;

namespace {

// The reasons as the check words them, written out here so a change of wording shows.
const std::string kFloat = "32-bit float samples; the game plays 8- or 16-bit PCM";
const std::string kSixChannels = "6 channels; the game plays mono or stereo";
const std::string kListFirst = "LIST chunk before fmt";

const std::string kReady = makeWav({.rate = 11025, .seconds = 0.1});
const std::string kFloatWav = makeWav({.rate = 11025, .seconds = 0.1, .encoding = Encoding::Float32, .fact = false});
const std::string kSixWav = makeWav({.rate = 8000, .channels = 6, .seconds = 0.05});
const std::string kListWav = makeWav({.rate = 11025, .seconds = 0.1, .beforeFmt = {{"LIST", "INFOISFTx"}}});

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t from = 0, nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1)
        out.push_back(text.substr(from, nl - from));
    return out;
}

std::string rfflOf(const std::vector<std::string>& sounds) {
    return rfflBytes(namedEntries(sounds, [](std::size_t i) { return "sound\\Env\\T\\s" + std::to_string(i) + ".wav"; }));
}

} // namespace

TEST(CliCheck, NamesWhatTheGameWouldNotPlayInWavsAndFastFiles) {
    TempDir d;
    const std::string ready = d.write("ready.wav", kReady);
    const std::string floatWav = d.write("float.wav", kFloatWav);
    const std::string six = d.write("six.wav", kSixWav);
    const std::string listed = d.write("listed.wav", kListWav);
    const std::string ffl = d.write("SND12.FFL", rfflOf({kReady, kFloatWav, kSixWav}));
    const std::string common = d.write("common.ffl", commonBytes({{"a.wav", kListWav}, {"caf\xE9.wav", kFloatWav}}));
    const std::string readyFfl = d.write("ready.ffl", rfflOf({kReady, kReady}));

    struct Case {
        const char* what;
        std::vector<std::string> paths;
        int exit;
        std::vector<std::string> out;
    };
    const std::vector<Case> cases = {
        {"a game-ready WAV", {ready}, 0, {}},
        {"a float WAV", {floatWav}, 1, {floatWav + ": " + kFloat}},
        {"six channels", {six}, 1, {six + ": " + kSixChannels}},
        {"LIST first", {listed}, 1, {listed + ": " + kListFirst}},
        {"a fast file", {ffl}, 1, {ffl + ": s1.wav: " + kFloat, ffl + ": s2.wav: " + kSixChannels}},
        {"COMMON.FFL by its name, names in UTF-8", {common}, 1,
         {common + ": a.wav: " + kListFirst, common + ": caf\xC3\xA9.wav: " + kFloat}},
        {"a fast file the game plays whole", {readyFfl}, 0, {}},
        {"every path in turn", {ready, floatWav, readyFfl, listed}, 1, {floatWav + ": " + kFloat, listed + ": " + kListFirst}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"check"};
        args.insert(args.end(), c.paths.begin(), c.paths.end());
        const CliRun r = runCli(args);
        EXPECT_EQ(r.exitCode, c.exit) << r.err;
        EXPECT_EQ(lines(r.out), c.out);
        EXPECT_EQ(r.err, "");
    }

    // A file that is no WAV at all is not played either, and says so on its line.
    const std::string text = d.write("notes.wav", "Roar, recorded at the zoo\n");
    const CliRun notWav = runCli({"check", text});
    EXPECT_EQ(notWav.exitCode, 1) << notWav.err;
    ASSERT_EQ(lines(notWav.out).size(), 1u) << notWav.out;
    EXPECT_GT(notWav.out.size(), text.size() + 3) << notWav.out;
    EXPECT_EQ(notWav.out.substr(0, text.size() + 2), text + ": ");
}

// A file that cannot be checked is said on stderr, and its error's kind gives the exit code
// whatever else was found (3 refused, 4 unreadable); the other paths are still checked.
TEST(CliCheck, AFileThatCannotBeCheckedDecidesTheExitAndTheRestIsChecked) {
    TempDir d;
    const std::string floatWav = d.write("float.wav", kFloatWav);
    const std::string ready = d.write("ready.wav", kReady);
    const std::string graphics = d.write("g.ffl", rfflBytes({{"sound\\a.wav", kReady}}, {.kind = 'g'}));
    struct Case {
        const char* what;
        std::vector<std::string> paths;
        int exit;
        std::string err;
        std::vector<std::string> out;
    };
    const std::vector<Case> cases = {
        {"missing, then a float WAV", {d.file("none.wav"), floatWav}, 4, "No such file or directory", {floatWav + ": " + kFloat}},
        {"a float WAV, then a missing fast file", {floatWav, d.file("none.ffl")}, 4, "No such file or directory",
         {floatWav + ": " + kFloat}},
        {"a graphics fast file", {graphics, ready}, 3, "FFL SELECTED IS A GRAPHICS FFL!!!", {}},
        {"a folder without a catalogue", {d.mkdir("empty"), ready}, 4, "Error FFINFO.TXT not found!", {}},
        {"a graphics fast file, then a missing one", {graphics, d.file("none.ffl")}, 4, "No such file or directory", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"check"};
        args.insert(args.end(), c.paths.begin(), c.paths.end());
        const CliRun r = runCli(args);
        EXPECT_EQ(r.exitCode, c.exit);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(lines(r.out), c.out);
    }
}

// A game folder: COMMON.FFL (the box's "Common" line) and every sound fast file of the
// catalogue, whatever the case of the folder's and files' names; graphics fast files are not
// sound fast files and are left alone.
TEST(CliCheck, AGameFolderIsCheckedThroughItsCatalogue) {
    TempDir d;
    const std::string dir = d.mkdir("game/FastFile");
    d.write("game/FastFile/ffinfo.txt",
            "graphics\\Hud;HUD.FFL\r\nsound\\Env\\A;A.FFL\r\n\r\nSOUND\\Env\\B;b.ffl\r\nsound\\Env\\Again;a.ffl\r\n");
    d.write("game/FastFile/HUD.FFL", rfflBytes({{"graphics\\x.bmp", "BM"}}, {.kind = 'g'}));
    const std::string common = d.write("game/FastFile/Common.ffl", commonBytes({{"c.wav", kListWav}}));
    const std::string a = d.write("game/FastFile/A.FFL", rfflOf({kReady}));
    const std::string b = d.write("game/FastFile/b.ffl", rfflOf({kReady, kSixWav}));

    // The game folder, or its fastfile folder itself.
    for (const std::string& folder : {d.file("game"), dir}) {
        SCOPED_TRACE(folder);
        const CliRun r = runCli({"check", folder});
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_EQ(lines(r.out), (std::vector<std::string>{common + ": c.wav: " + kListFirst, b + ": s1.wav: " + kSixChannels}));
        EXPECT_EQ(r.err, "");
    }

    // Every sound of those files, once each, in the JSON.
    const CliRun json = runCli({"check", "--json", d.file("game")});
    EXPECT_EQ(json.exitCode, 1) << json.err;
    const auto all = nlohmann::json::parse(json.out);
    ASSERT_EQ(all.size(), 4u) << json.out;
    EXPECT_EQ(all[0]["file"], common);
    EXPECT_EQ(all[1]["file"], a);
    EXPECT_EQ(all[2]["file"], b);
    EXPECT_EQ(all[3]["file"], b);

    // A catalogue line naming a fast file that is not there: that one cannot be read.
    d.write("game/FastFile/ffinfo.txt", "sound\\Env\\A;A.FFL\r\nsound\\Env\\Gone;gone.ffl\r\nsound\\Env\\B;b.ffl\r\n");
    const CliRun gone = runCli({"check", d.file("game")});
    EXPECT_EQ(gone.exitCode, 4);
    EXPECT_NE(gone.err.find("gone.ffl"), std::string::npos) << gone.err;
    EXPECT_EQ(lines(gone.out), (std::vector<std::string>{common + ": c.wav: " + kListFirst, b + ": s1.wav: " + kSixChannels}));
}

TEST(CliCheck, JsonListsEverySoundChecked) {
    TempDir d;
    const std::string ffl = d.write("SND12.FFL", rfflBytes({{"sound\\X\\r\xE9.wav", kReady}, {"sound\\X\\f.wav", kFloatWav}}));
    const std::string listed = d.write("listed.wav", kListWav);
    const CliRun r = runCli({"check", ffl, listed, "--json"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const auto expected = nlohmann::json::parse(R"([
        {"file": ")" + ffl + R"(", "sound": "r\u00e9.wav", "index": 0, "ready": true, "reasons": []},
        {"file": ")" + ffl + R"(", "sound": "f.wav", "index": 1, "ready": false, "reasons": [")" + kFloat + R"("]},
        {"file": ")" + listed + R"(", "sound": null, "index": null, "ready": false, "reasons": [")" + kListFirst + R"("]}
    ])");
    EXPECT_EQ(nlohmann::json::parse(r.out), expected) << r.out;
}

// import: without a word, a WAV the game would not play is refused before anything is written
// (no backup, no tmp.ffl); --force writes it as it is; --convert writes a game-ready sound
// made from it, choosing mono to fit 2 s of 44.1 kHz into the game's 250,000 bytes.
TEST(CliImportGameReady, RefusedConvertedOrForced) {
    const std::string wavBytesIn = makeWav({.rate = 44100, .channels = 2, .seconds = 2.0, .encoding = Encoding::Float32});
    const std::vector<std::string> sounds = {wavBytes(8000, 1, 8, 30), wavBytes(8000, 1, 8, 70), wavBytes(8000, 1, 8, 50)};
    struct Kind {
        const char* name;
        std::string bytes;
        bool common;
    };
    const std::vector<Kind> kinds = {
        {"SND12.FFL", rfflOf(sounds), false},
        {"COMMON.FFL", commonBytes({{"s0.wav", sounds[0]}, {"s1.wav", sounds[1]}, {"s2.wav", sounds[2]}}), true},
    };
    for (const Kind& kind : kinds) {
        for (const char* mode : {"", "--force", "--convert"}) {
            SCOPED_TRACE(std::string(kind.name) + " " + mode);
            TempDir d;
            const std::string tmp = d.mkdir("tmp");
            ScopedEnv tmpdir("TMPDIR", tmp);
            const std::string ffl = d.write(std::string("fastfile/") + kind.name, kind.bytes);
            const std::string wav = d.write("in/roar.wav", wavBytesIn);
            std::vector<std::string> args = {"import", ffl, "1", wav};
            if (*mode) args.push_back(mode);
            const CliRun r = runCli(args);
            EXPECT_TRUE(d.read("in/roar.wav") == wavBytesIn);
            EXPECT_EQ(files::listDir(tmp), std::vector<std::string>{});
            const std::string now = d.read(std::string("fastfile/") + kind.name);
            const auto read = kind.common ? walkCommon(now) : readByTable(now);

            if (!*mode) {
                EXPECT_EQ(r.exitCode, 3);
                EXPECT_NE(r.err.find(wav), std::string::npos) << r.err;
                EXPECT_NE(r.err.find(kFloat), std::string::npos) << r.err;
                EXPECT_NE(r.err.find("--convert"), std::string::npos) << r.err;
                EXPECT_TRUE(now == kind.bytes);
                EXPECT_EQ(files::listDir(d.file("fastfile")), std::vector<std::string>{kind.name});
                continue;
            }
            EXPECT_EQ(r.exitCode, 0) << r.err;
            ASSERT_TRUE(read.has_value());
            ASSERT_EQ(read->size(), 3u);
            EXPECT_TRUE((*read)[0].data == sounds[0]);
            EXPECT_TRUE((*read)[2].data == sounds[2]);
            const std::string& in = (*read)[1].data;
            if (std::string(mode) == "--force") {
                EXPECT_TRUE(in == wavBytesIn);
                continue;
            }
            const GameWav played = readGameWav(in);
            EXPECT_EQ(played.rate, 44100u);
            EXPECT_EQ(played.channels, 1);
            EXPECT_EQ(played.bits, 16);
            EXPECT_EQ(played.frames, 88200);
            EXPECT_NEAR(toneFrequency(played.channel[0], played.rate), 440.0, 4.4);
            // The log names the user's file, and says what it became.
            EXPECT_NE(r.err.find("Importing " + wav + " To Overwrite s1.wav In "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("Converted " + wav + " To 16-bit mono at 44,100 Hz, 2.0 s"), std::string::npos) << r.err;
            EXPECT_NE(r.out.find("converted to 16-bit mono at 44,100 Hz"), std::string::npos) << r.out;
        }
    }

    // The two answers exclude each other: a usage error, and nothing is written.
    TempDir d;
    const std::string ffl = d.write("fastfile/SND12.FFL", kinds[0].bytes);
    const CliRun both = runCli({"import", ffl, "1", d.write("roar.wav", wavBytesIn), "--convert", "--force"});
    EXPECT_EQ(both.exitCode, 2) << both.err;
    EXPECT_TRUE(d.read("fastfile/SND12.FFL") == kinds[0].bytes);
    EXPECT_EQ(files::listDir(d.file("fastfile")), std::vector<std::string>{"SND12.FFL"});
}

// build: the same three answers for each WAV, before anything is written; converted entries
// keep the names of the files given.
TEST(CliBuildGameReady, RefusedConvertedOrForced) {
    const std::string six = makeWav({.rate = 22050, .channels = 6, .seconds = 0.5});
    for (const char* mode : {"", "--force", "--convert"}) {
        SCOPED_TRACE(mode);
        TempDir d;
        const std::string tmp = d.mkdir("tmp");
        ScopedEnv tmpdir("TMPDIR", tmp);
        const std::string ready = d.write("in/Ready.wav", kReady);
        const std::string surround = d.write("in/Surround.WAV", six);
        const std::string out = d.file("out/built.ffl");
        d.mkdir("out");
        std::vector<std::string> args = {"build", out, ready, surround};
        if (*mode) args.push_back(mode);
        const CliRun r = runCli(args);
        EXPECT_EQ(files::listDir(tmp), std::vector<std::string>{});
        if (!*mode) {
            EXPECT_EQ(r.exitCode, 3);
            EXPECT_NE(r.err.find(surround + ": " + kSixChannels), std::string::npos) << r.err;
            EXPECT_FALSE(files::exists(out));
            continue;
        }
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const auto read = readByTable(d.read("out/built.ffl"));
        ASSERT_TRUE(read.has_value());
        ASSERT_EQ(read->size(), 2u);
        EXPECT_EQ((*read)[0].name, "sound\\Env\\MyLevel\\Ready.wav");
        EXPECT_EQ((*read)[1].name, "sound\\Env\\MyLevel\\Surround.WAV");
        EXPECT_TRUE((*read)[0].data == kReady);
        if (std::string(mode) == "--force") {
            EXPECT_TRUE((*read)[1].data == six);
        } else {
            const GameWav played = readGameWav((*read)[1].data);
            EXPECT_EQ(played.channels, 2);
            EXPECT_EQ(played.rate, 22050u);
            EXPECT_EQ(played.frames, 11025);
            EXPECT_NE(r.out.find(surround + ": converted to 16-bit stereo at 22,050 Hz"), std::string::npos) << r.out;
        }
    }
}
