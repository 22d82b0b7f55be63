// Inputs that are not what a file name promises, through yowlpad-cli as a user's script hands
// them over: a named pipe or a link to /dev/zero in every place a file is read, a pack's WAV
// that is a link to a file outside the pack, a manifest of 50 MB, and texts that would steer a
// terminal in pack.json and in the names of a fast file's sounds. Each run must end within its
// bound with the exit code of the table and a clear message, write nothing, and send nothing to
// the terminal that could steer it.

#include "platform/files.hpp"
#include "skin/skinfile.hpp"
#include "tests/support/clirun.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/scopedenv.hpp"
#include "tests/support/snapshot.hpp"
#include "tests/support/tempdir.hpp"
#include "tests/support/watchdog.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace yp;
using namespace yp::test;

namespace {

// Longest a command may take on any of these inputs before it counts as hung.
constexpr unsigned kBoundSeconds = 5;

// The most a refusal may say: its own words and a quote of at most 200 bytes of any input.
constexpr std::size_t kMostSaid = 2000;

const std::string kSoundA = wavBytes({.rate = 11025, .channels = 1, .bits = 8, .dataLength = 100, .fill = 'a'});
const std::string kSoundB = wavBytes({.rate = 11025, .channels = 1, .bits = 8, .dataLength = 60, .fill = 'b'});
const std::string kEdited = wavBytes({.rate = 11025, .channels = 1, .bits = 8, .dataLength = 80, .fill = 'e'});

std::string manifestText(const std::string& fastFile, const std::string& firstName) {
    return "{\"fastfile\": \"" + fastFile + "\", \"sounds\": [" +
           "{\"index\": 0, \"name\": \"" + firstName + "\", \"path\": \"sound\\\\Env\\\\X\", \"file\": \"a.wav\"}, " +
           "{\"index\": 1, \"name\": \"b.wav\", \"path\": \"sound\\\\Env\\\\X\", \"file\": \"b.wav\"}]}\n";
}

// A game folder with a sound fast file, its backup, COMMON.FFL and the catalogue; a WAV to put
// in; a sound pack of the fast file with one sound edited; and a home of its own with nothing
// for `game` to find.
void writeScene(const TempDir& d) {
    const std::string ffl = rfflBytes({{"sound\\Env\\X\\a.wav", kSoundA}, {"sound\\Env\\X\\b.wav", kSoundB}});
    d.write("game/avp.exe", "");
    d.write("game/fastfile/SND12.ffl", ffl);
    d.write("game/fastfile/SND12.bak", ffl);
    d.write("game/fastfile/COMMON.FFL", commonBytes({{"c.wav", kSoundB}}));
    d.write("game/fastfile/FFINFO.TXT", "sound\\Env\\X;SND12.ffl\r\n");
    d.write("roar.wav", wavBytes(22050, 1, 16, 300));
    d.write("pack/pack.json", manifestText("SND12.ffl", "a.wav"));
    d.write("pack/a.wav", kEdited);
    d.write("pack/b.wav", kSoundB);
    d.mkdir("home/.config");
    d.mkdir("home/.local/share");
}

enum class Special { Pipe, ZeroLink };

// Puts a named pipe, or a link to /dev/zero, where the file `rel` was (or would be).
void makeSpecial(const TempDir& d, const std::string& rel, Special kind) {
    const std::string path = d.file(rel);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ::unlink(path.c_str());
    const int made = kind == Special::Pipe ? ::mkfifo(path.c_str(), 0644) : ::symlink("/dev/zero", path.c_str());
    ASSERT_EQ(made, 0) << path;
}

std::string kindWords(Special kind) { return kind == Special::Pipe ? "(a named pipe)" : "(a character device)"; }

struct Row {
    std::string what;
    std::function<void(const TempDir&)> prepare;  // after the scene is written
    std::vector<std::string> args;                // "{d}" stands for the scene's folder
    int exitCode;
    std::vector<std::string> said;                // each in stdout or stderr ("{d}" as above)
    std::vector<std::string> notSaid;             // none of them anywhere in the output
    bool writes = false;                          // the command writes by design (an import that goes through)
};

std::string inScene(const std::string& text, const TempDir& d) {
    std::string out = text;
    for (std::size_t at; (at = out.find("{d}")) != std::string::npos;) out.replace(at, 3, d.path());
    return out;
}

// The places a file is read, by the command that reads it there. `rel` is the file made
// special; `exitCode` what the table says for a refusal by that command; `said` the clear
// message ("{p}" for the special file's path, "{k}" for its kind in words).
struct Place {
    std::string what;
    std::string rel;
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> said;
};

std::vector<Place> places() {
    const std::string refused = "{p} is not a regular file {k}";
    const std::string ffl = "{d}/game/fastfile/SND12.ffl";
    return {
        {"a fast file listed", "game/fastfile/SND12.ffl", {"list", ffl}, 3, {refused}},
        {"a fast file listed as JSON", "game/fastfile/SND12.ffl", {"list", ffl, "--json"}, 3, {refused}},
        {"a fast file a sound is extracted from", "game/fastfile/SND12.ffl", {"extract", ffl, "0", "-o", "{d}/one.wav"}, 3, {refused}},
        {"a fast file extracted whole", "game/fastfile/SND12.ffl", {"extract", ffl, "--all", "{d}/out"}, 3, {refused}},
        {"a fast file imported into", "game/fastfile/SND12.ffl", {"import", ffl, "0", "{d}/roar.wav", "--yes"}, 3, {refused}},
        {"a fast file checked", "game/fastfile/SND12.ffl", {"check", ffl}, 3, {refused}},
        {"a fast file compared with its backup", "game/fastfile/SND12.ffl", {"diff", ffl}, 3, {refused}},
        {"a fast file a pack is applied to", "game/fastfile/SND12.ffl", {"apply", ffl, "{d}/pack"}, 3, {refused}},
        {"a WAV imported", "roar.wav", {"import", ffl, "0", "{d}/roar.wav", "--yes"}, 3, {refused}},
        {"a WAV imported with --convert", "roar.wav", {"import", ffl, "0", "{d}/roar.wav", "--yes", "--convert"}, 3, {refused}},
        {"a WAV built into a fast file", "roar.wav", {"build", "{d}/New.ffl", "--path", "sound\\Env\\New", "{d}/roar.wav"}, 3, {refused}},
        {"a WAV checked", "roar.wav", {"check", "{d}/roar.wav"}, 3, {refused}},
        {"a sound converted", "roar.wav", {"convert", "{d}/roar.wav", "{d}/out.wav"}, 3, {refused}},
        {"a backup restored", "game/fastfile/SND12.bak", {"restore", "{d}/game/fastfile/SND12.bak"}, 3, {refused}},
        {"a backup compared", "game/fastfile/SND12.bak", {"diff", ffl}, 3, {refused}},
        {"a pack's manifest", "pack/pack.json", {"apply", ffl, "{d}/pack"}, 3, {refused}},
        {"a pack's manifest, dry run", "pack/pack.json", {"apply", "--dry-run", ffl, "{d}/pack"}, 1, {refused}},
        {"COMMON.FFL of a game folder checked", "game/fastfile/COMMON.FFL", {"check", "{d}/game"}, 3, {refused}},
        {"a catalogue's fast file checked", "game/fastfile/SND12.ffl", {"check", "{d}/game"}, 3, {refused}},
        // The places where the game is looked for: a store that cannot be read names no game,
        // and the command says why; the others are places without a game.
        {"the registry store", "store.reg", {"game"}, 1, {refused, "Reg entry AND Config File Not Found!!"}},
        {"Wine's system.reg", "wine/system.reg", {"game"}, 1, {"Reg entry AND Config File Not Found!!"}},
        {"Steam's library list", "home/.local/share/Steam/steamapps/libraryfolders.vdf", {"game"}, 1,
         {"Reg entry AND Config File Not Found!!"}},
        {"Steam's app manifest", "home/.local/share/Steam/steamapps/appmanifest_3730.acf", {"game"}, 1,
         {"Reg entry AND Config File Not Found!!"}},
    };
}

std::vector<Row> rows() {
    std::vector<Row> out;
    const std::string ffl = "{d}/game/fastfile/SND12.ffl";
    for (const Place& place : places()) {
        for (const Special kind : {Special::Pipe, Special::ZeroLink}) {
            Row row;
            row.what = place.what + (kind == Special::Pipe ? ", a named pipe" : ", a link to /dev/zero");
            const std::string rel = place.rel;
            row.prepare = [rel, kind](const TempDir& d) { makeSpecial(d, rel, kind); };
            row.args = place.args;
            row.exitCode = place.exitCode;
            for (std::string s : place.said) {
                if (const auto at = s.find("{p}"); at != std::string::npos) s.replace(at, 3, "{d}/" + rel);
                if (const auto at = s.find("{k}"); at != std::string::npos) s.replace(at, 3, kindWords(kind));
                row.said.push_back(s);
            }
            out.push_back(std::move(row));
        }
    }
    // A pack's WAV named in pack.json: a pipe in the pack is refused as a pipe; a link to
    // /dev/zero leads outside the pack and is refused for that first.
    out.push_back({"a pack's WAV, a named pipe", [](const TempDir& d) { makeSpecial(d, "pack/a.wav", Special::Pipe); },
                   {"apply", ffl, "{d}/pack"}, 3, {"{d}/pack/a.wav is not a regular file (a named pipe)"}});
    out.push_back({"a pack's WAV, a link to /dev/zero", [](const TempDir& d) { makeSpecial(d, "pack/a.wav", Special::ZeroLink); },
                   {"apply", ffl, "{d}/pack"}, 3, {"{d}/pack/a.wav leads outside the sound pack {d}/pack"}});
    // Links out of a pack, to a WAV the game would take.
    const auto linkOut = [](const std::string& to) {
        return [to](const TempDir& d) {
            d.write("elsewhere/private.wav", kEdited);
            ::unlink(d.file("pack/a.wav").c_str());
            ASSERT_EQ(::symlink(inScene(to, d).c_str(), d.file("pack/a.wav").c_str()), 0);
        };
    };
    out.push_back({"a pack's WAV linking to a file outside by its full path", linkOut("{d}/elsewhere/private.wav"),
                   {"apply", ffl, "{d}/pack"}, 3, {"{d}/pack/a.wav leads outside the sound pack"}});
    out.push_back({"a pack's WAV linking outside by a relative path", linkOut("../elsewhere/private.wav"),
                   {"apply", ffl, "{d}/pack"}, 3, {"{d}/pack/a.wav leads outside the sound pack"}});
    out.push_back({"a pack's WAV matched by name, linking outside",
                   [linkOut](const TempDir& d) {
                       linkOut("{d}/elsewhere/private.wav")(d);
                       ::unlink(d.file("pack/pack.json").c_str());
                   },
                   {"apply", "--dry-run", ffl, "{d}/pack"}, 1, {"{d}/pack/a.wav leads outside the sound pack"}});
    // Manifests that are too large, or quote too much.
    out.push_back({"a manifest of 50 MB",
                   [](const TempDir& d) {
                       const std::string head = "{\"fastfile\": \"", tail = "\"}\n";
                       d.write("pack/pack.json", head + std::string(50 * 1024 * 1024 - head.size() - tail.size(), 'M') + tail);
                   },
                   {"apply", ffl, "{d}/pack"}, 3,
                   {"{d}/pack/pack.json is too large to read: 52,428,800 bytes, where at most 4,194,304 are read"},
                   {"MMMMMMMMMM"}});
    out.push_back({"a manifest naming another fast file by 3 MB",
                   [](const TempDir& d) { d.write("pack/pack.json", manifestText(std::string(3000000, 'N'), "a.wav")); },
                   {"apply", ffl, "{d}/pack"}, 3,
                   {"was made from " + std::string(200, 'N') + "... (3000000 bytes), not from SND12.ffl"}});
    out.push_back({"a manifest cut inside a text of 3 MB",
                   [](const TempDir& d) { d.write("pack/pack.json", "{\"fastfile\": \"" + std::string(3000000, 'T')); },
                   {"apply", ffl, "{d}/pack"}, 3, {"Cannot read the sound pack's manifest {d}/pack/pack.json: not JSON"},
                   {"TTTTTTTTTT"}});
    out.push_back({"a manifest nested a million deep",
                   [](const TempDir& d) { d.write("pack/pack.json", std::string(1000000, '[') + std::string(1000000, ']')); },
                   {"apply", ffl, "{d}/pack"}, 3, {"{d}/pack/pack.json: not a JSON object"}});
    // Terminal control in pack.json: an OSC that retitles the window, clearing the screen, a C1
    // control sequence introducer.
    const std::string steering = "\\u001b]0;owned\\u0007\\u001b[2J\\u009b31m";
    const std::string steeringShown = "%1B]0;owned%07%1B[2J%C2%9B31m";
    out.push_back({"escape sequences as the manifest's fast file",
                   [steering](const TempDir& d) { d.write("pack/pack.json", manifestText(steering + "SND12.ffl", "a.wav")); },
                   {"apply", ffl, "{d}/pack"}, 3, {"was made from " + steeringShown + "SND12.ffl, not from SND12.ffl"}});
    out.push_back({"escape sequences as a sound's name in the manifest",
                   [steering](const TempDir& d) { d.write("pack/pack.json", manifestText("SND12.ffl", steering + "a.wav")); },
                   {"apply", ffl, "{d}/pack"}, 3,
                   {"names sounds SND12.ffl does not have: sound 0 \"" + steeringShown + "a.wav\" in sound\\Env\\X"}});
    // A WAV the game would not play is named in the refusal by its file's name in the pack.
    out.push_back({"escape sequences as a WAV's file name in the manifest",
                   [](const TempDir& d) {
                       std::string text = manifestText("SND12.ffl", "a.wav");
                       text.replace(text.find("\"file\": \"a.wav\""), 15, "\"file\": \"\\u001b[2Ja.wav\\n\"");
                       d.write("pack/pack.json", text);
                       ::unlink(d.file("pack/a.wav").c_str());
                       d.write("pack/\x1b[2Ja.wav\n", wavBytes(22050, 1, 24, 300));
                   },
                   {"apply", "--dry-run", ffl, "{d}/pack"}, 1,
                   {"0\ta.wav\t144\t344\t", "The game will not play {d}/pack/%1B[2Ja.wav%0A: "}});
    // Sound names that would steer a terminal, in a fast file's own table.
    const auto steeringNames = [](const TempDir& d) {
        d.write("game/fastfile/SND12.ffl",
                rfflBytes({{"sound\\Env\\X\\\x1b[31mred.wav", kSoundA},
                           {"sound\\Env\\X\\\x9b" "2J\ncsi%.wav", wavBytes(22050, 1, 24, 300)}}));
        d.write("game/fastfile/SND12.bak", rfflBytes({{"sound\\Env\\X\\\x1b[31mred.wav", kSoundB}}));
    };
    out.push_back({"escape sequences in sound names, listed", steeringNames, {"list", ffl}, 0,
                   {"0\t%1B[31mred.wav\t", "1\t%9B2J%0Acsi%25.wav\t"}});
    out.push_back({"escape sequences in sound names, checked", steeringNames, {"check", ffl}, 1,
                   {"SND12.ffl: %9B2J%0Acsi%25.wav: 24-bit samples"}});
    out.push_back({"escape sequences in sound names, compared", steeringNames, {"diff", ffl}, 1,
                   {"changed\t0\tsound\\Env\\X\\%1B[31mred.wav\t", "added\t1\tsound\\Env\\X\\%9B2J%0Acsi%25.wav\t"}});
    out.push_back({"escape sequences in sound names, imported over", steeringNames,
                   {"import", ffl, "0", "{d}/roar.wav", "--yes"}, 0,
                   {"SND12.ffl: %1B[31mred.wav replaced by {d}/roar.wav", "To Overwrite %1B[31mred.wav In SND12.ffl"}, {},
                   true});
    out.push_back({"escape sequences in sound names, a pack matched by name",
                   [steeringNames](const TempDir& d) {
                       steeringNames(d);
                       std::filesystem::remove_all(d.file("pack"));
                       d.write("pack/\x1b[31mred.wav", kEdited);
                   },
                   {"apply", "--dry-run", ffl, "{d}/pack"}, 0, {"0\t%1B[31mred.wav\t144\t124\tgame-ready"}});
    out.push_back({"escape sequences in sound names, as JSON", steeringNames, {"list", ffl, "--json"}, 0,
                   {"\"name\": \"\\u001b[31mred.wav\"", "\"name\": \"\\u009b2J\\ncsi%.wav\""}});
    return out;
}

// What would steer a terminal: a control character other than tab and line feed, raw or (C1)
// in UTF-8, or a byte that is not well-formed UTF-8. Gives where the first is, or npos.
std::size_t firstSteeringByte(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) return i;
        if (c < 0x80) continue;
        // Well-formed UTF-8 only, and no C1 control (U+0080..U+009F, C2 80..C2 9F).
        std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
        if (n == 0 || i + n > text.size()) return i;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return i;
        if (c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) return i;
        i += n - 1;
    }
    return std::string::npos;
}

} // namespace

TEST(HostileInputs, PipesDevicesLinksOutAndTerminalTextThroughEveryCommand) {
    const CliCopy cli;  // no override file beside the program decides where `game` looks
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.what);
        const TempDir d;
        writeScene(d);
        row.prepare(d);
        // `game` looks in this scene's home only, and finds no game there but what a row put.
        const ScopedEnv home("HOME", d.file("home"));
        const ScopedEnv config("XDG_CONFIG_HOME", d.file("home/.config"));
        const ScopedEnv data("XDG_DATA_HOME", d.file("home/.local/share"));
        const ScopedEnv store("YOWLPAD_REGISTRY", d.file("store.reg"));
        const ScopedEnv wine("WINEPREFIX", d.file("wine"));
        const auto before = snapshotTree(d.path(), true);

        std::vector<std::string> args;
        for (const std::string& a : row.args) args.push_back(inScene(a, d));
        const CliRun r = runCli(args, d.path(), kBoundSeconds);
        const std::string said = r.out + r.err;

        ASSERT_FALSE(r.hung) << "did not end within " << kBoundSeconds << " s";
        EXPECT_EQ(r.signal, 0) << r.err;
        EXPECT_EQ(r.exitCode, row.exitCode) << said;
        for (const std::string& expected : row.said) EXPECT_NE(said.find(inScene(expected, d)), std::string::npos)
            << "not said: " << inScene(expected, d) << "\nsaid: " << said.substr(0, kMostSaid);
        for (const std::string& never : row.notSaid) EXPECT_EQ(said.find(never), std::string::npos) << "said: " << never;
        EXPECT_LE(r.err.size(), kMostSaid) << r.err.substr(0, kMostSaid);
        const std::size_t steering = firstSteeringByte(said);
        EXPECT_EQ(steering, std::string::npos) << "a byte that steers a terminal at " << steering << ": " << said;
        if (!row.writes) EXPECT_EQ(snapshotTree(d.path(), true), before) << "something was written";
    }
}

namespace {


} // namespace

// Skin files are read by the windows only; here the engine that reads them is called directly
// with a named pipe or a link to /dev/zero as skin.cfg, as a picture and as currentskin.cfg.
TEST(HostileInputs, SkinFilesThatAreNoFilesAreRefused) {
    struct Case {
        const char* what;
        std::string special;  // relative to the program folder
        std::function<void(const std::string& programFolder)> read;
    };
    const auto loadHostile = [](const std::string& programFolder) {
        loadSkinFolder(programFolder + "/skins/Hostile", [](std::size_t, const std::string& file) {
            ADD_FAILURE() << "a picture was loaded from " << file;
        });
    };
    const std::vector<Case> cases = {
        {"skin.cfg", "skins/Hostile/skin.cfg", loadHostile},
        {"a picture", "skins/Hostile/pic5.bmp", loadHostile},
        {"currentskin.cfg", "currentskin.cfg", [](const std::string& programFolder) { readCurrentSkin(programFolder); }},
    };
    for (const Case& c : cases) {
        for (const Special kind : {Special::Pipe, Special::ZeroLink}) {
            SCOPED_TRACE(std::string(c.what) + (kind == Special::Pipe ? ", a named pipe" : ", a link to /dev/zero"));
            const TempDir d;
            std::string cfg;
            for (std::size_t i = 0; i < kSkinValueCount; ++i)
                cfg += i < kFirstPictureValue ? "value\r\n" : "pic" + std::to_string(i) + ".bmp\r\n";
            d.write("skins/Hostile/skin.cfg", cfg);
            makeSpecial(d, c.special, kind);
            const auto before = snapshotTree(d.path(), true);
            std::optional<std::string> refused;
            {
                const Watchdog dog(c.what, std::chrono::seconds(kBoundSeconds));
                try {
                    c.read(d.path());
                } catch (const NotRegularFile& e) {
                    refused = e.what();
                }
            }
            EXPECT_EQ(refused, d.file(c.special) + " is not a regular file " + kindWords(kind));
            EXPECT_EQ(snapshotTree(d.path(), true), before);
        }
    }
}
