// One table of exit codes for every yowlpad-cli command: 0 done, 1 the answer is no, 2 usage
// error, 3 refused with nothing written, 4 a read or write failed with nothing lost. Each
// command is run through a case of every code it can give, in a fresh game-like folder; what
// it did not do is checked too: a run that did not end in 0 left every file as it was.
#include "platform/files.hpp"
#include "tests/support/clirun.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/modpacks.hpp"
#include "tests/support/readonlyfolder.hpp"
#include "tests/support/scopedenv.hpp"
#include "tests/support/snapshot.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

using namespace yp;
using namespace yp::test;

namespace {

namespace fs = std::filesystem;

// The table's words, as a user reads them in the help and the README.
const std::map<int, std::string> kCodeWords = {
    {0, "done"},
    {1, "the answer is no"},
    {2, "usage error"},
    {3, "refused, nothing written"},
    {4, "a read or write failed, nothing lost"},
};

// Makes an 8 kHz, mono, 8-bit WAV whose data is dataLength bytes of fill. Different lengths or
// fills give different bytes, and so different hashes.
std::string wav8(std::uint32_t dataLength, char fill) {
    return wavBytes({.rate = 8000, .channels = 1, .bits = 8, .dataLength = dataLength, .fill = fill});
}

// The two sounds of SND12.ffl. kDrip's hash is the original that the packs below expect to
// replace.
const std::string kDrip = wav8(40, 'a');
const std::string kHum = wav8(60, 'b');
// A 24-bit WAV is the "unready" sound: import, build, apply and pack install refuse it without
// --convert (code 3 in the table).
const std::string k24Bit = wavBytes({.rate = 22050, .channels = 1, .bits = 24, .dataLength = 300});

// A two-entry sound fast file with drip first, so index "0" in the table's import and extract
// cases names drip.wav.
std::string sounds(const std::string& drip, const std::string& hum) {
    return rfflBytes({{"sound\\Env\\A\\drip.wav", drip}, {"sound\\Env\\A\\hum.wav", hum}});
}

// A game folder as a modder has it: a sound fast file with its backup and catalogue, a
// graphics fast file, WAVs the game plays and does not, a pack for each, and a Wine prefix
// whose registry names the game.
void writeScene(const TempDir& d) {
    // The fast file and its backup are identical, so "diff" with only the fast file answers 0 and
    // "restore SND12.bak" has a backup to restore.
    d.write("fastfile/SND12.ffl", sounds(kDrip, kHum));
    d.write("fastfile/SND12.bak", sounds(kDrip, kHum));
    // The catalogue already lists sound\Env\Colony, so "register" with that path is refused
    // ("Already Registered"), while sound\Env\Mine succeeds.
    d.write("fastfile/FFINFO.TXT", "sound\\Env\\Colony;Colony.ffl\r\n");
    // A graphics fast file (kind 'g'), which list, check, diff and apply refuse with "GRAPHICS
    // FFL".
    d.write("fastfile/HUD.ffl", rfflBytes({{"graphics\\Hud\\x.bmp", "BM"}}, {.kind = 'g'}));
    // Shares drip with SND12.ffl but has a different hum, so diffing the two answers 1.
    d.write("other.ffl", sounds(kDrip, wav8(90, 'c')));
    // ready.wav is accepted as it is; unready.wav needs converting; notes.wav is text under a .wav
    // name.
    d.write("ready.wav", wavBytes(22050, 1, 16, 400));
    d.write("unready.wav", k24Bit);
    d.write("notes.wav", "Roar, recorded at the zoo\n");
    // Folders for "apply": one with a playable replacement for drip, one with the 24-bit sound.
    d.write("pack/drip.wav", wav8(80, 'n'));
    d.write("unready-pack/drip.wav", k24Bit);
    // A registry store that cannot be parsed, for the "game" cases that point YOWLPAD_REGISTRY at
    // it.
    d.write("damaged.reg", "not a registry store\n[unclosed\n");
    // With HOME at {d}/home, this prefix's registry names C:\AVP, which maps to drive_c/AVP below,
    // so "game" finds an install. A HOME with no prefix finds none and answers 1.
    d.write("home/.wine/system.reg",
            "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win32\n\n"
            "[Software\\\\Fox Interactive\\\\Aliens versus Predator] 1700000000\n"
            "\"Install Path\"=\"C:\\\\AVP\"\n");
    d.write("home/.wine/drive_c/AVP/fastfile/FFINFO.TXT", "sound\\Env\\Colony;Colony.ffl\r\n");
    d.write("home/.wine/drive_c/AVP/AvP.exe", "MZ");
    // Sound mods for the fast file: one made for it, one for other sounds, one the game would
    // not play, one over the same sound; and a mods database that is no database.
    const auto mod = [&](const char* dir, const char* name, const std::string& original, const std::string& wav) {
        // Each pack replaces entry 0, drip.wav, of SND12.ffl and records the hash it expects the
        // original to have.
        writePackFolder(d.file(dir), name, "1", {{"SND12.ffl", 0, "drip.wav", "sound\\Env\\A", original, wav, ""}});
    };
    // Drips and Drops both replace drip, so installing both makes "pack conflicts" answer 1.
    mod("modpack", "Drips", sha256Hex(kDrip), wav8(80, 'n'));
    mod("modpack2", "Drops", sha256Hex(kDrip), wav8(70, 'm'));
    // This pack expects a hash no sound here has, so installing it is refused with "the pack
    // expects".
    mod("othermod", "Other", sha256Hex("a sound this game never had"), wav8(80, 'n'));
    mod("unreadymod", "Unready", sha256Hex(kDrip), k24Bit);
    // A text file where the mods database would be. Cases that set XDG_DATA_HOME to {d}/baddata
    // fail with 4 and "not a database".
    d.write("baddata/yowlpad/mods.sqlite", "not a database, though named as one\n");
}

// One expected run. An err of "" matches any stderr, because find("") returns 0.
struct Case {
    int code;
    std::vector<std::string> args;  // "{d}" stands for the scene's folder
    std::string err;                // stderr holds this ("" for any)
    // Entries override the test's default variables by name; their values are expanded like args.
    std::map<std::string, std::string> env = {};  // beside the scene's HOME, config and store
    // Used once here: "register" with fastfile read-only must fail with 4.
    std::string readOnly = "";                    // a folder of the scene that takes no new file
    // Setup runs, such as installing a pack before removing it. They happen before the snapshot,
    // so their changes are part of the baseline.
    std::vector<std::vector<std::string>> before = {};  // commands run first, each to succeed
};

// name may be two words ("pack install"); words() splits it into argv.
struct Command {
    const char* name;
    std::vector<Case> cases;
};

// Built once and shared by both tests. The second test reads each command's set of codes from here
// as the codes its help must name, so adding a case with a new code also changes what the help is
// held to.
const std::vector<Command>& table() {
    static const std::vector<Command> all = {
        {"list",
         {{0, {"{d}/fastfile/SND12.ffl"}, ""},
          {2, {}, "FILE is required"},
          {2, {"{d}/fastfile/SND12.ffl", "--bogus"}, "--bogus"},
          {3, {"{d}/fastfile/HUD.ffl"}, "GRAPHICS FFL"},
          {4, {"{d}/none.ffl"}, "No such file or directory"}}},
        {"extract",
         {{0, {"{d}/fastfile/SND12.ffl", "hum.wav", "-o", "{d}/hum.wav"}, ""},
          {2, {"{d}/fastfile/SND12.ffl"}, "SOUND or --all"},
          {3, {"{d}/fastfile/SND12.ffl", "nosuch.wav", "-o", "{d}/x.wav"}, "No sound nosuch.wav"},
          {4, {"{d}/fastfile/SND12.ffl", "0", "-o", "{d}/no-folder/x.wav"}, "No such file or directory"}}},
        {"import",
         {{0, {"{d}/fastfile/SND12.ffl", "0", "{d}/ready.wav"}, ""},
          {2, {"{d}/fastfile/SND12.ffl", "0"}, "WAV is required"},
          {2, {"{d}/fastfile/SND12.ffl", "0", "{d}/unready.wav", "--convert", "--force"}, "excludes"},
          {3, {"{d}/fastfile/SND12.ffl", "0", "{d}/unready.wav"}, "--convert"},
          {3, {"{d}/fastfile/SND12.ffl", "nosuch.wav", "{d}/ready.wav"}, "No sound nosuch.wav"},
          {4, {"{d}/fastfile/SND12.ffl", "0", "{d}/none.wav"}, "No such file or directory"}}},
        {"build",
         {{0, {"{d}/new.ffl", "{d}/ready.wav"}, ""},
          {2, {}, "OUT is required"},
          {3, {"{d}/new.ffl", "{d}/notes.wav"}, "not a WAV file"},
          {3, {"{d}/new.ffl", "{d}/unready.wav"}, "--convert"},
          {4, {"{d}/no-folder/new.ffl", "{d}/ready.wav"}, "No such file or directory"}}},
        {"register",
         {{0, {"{d}/fastfile/SND12.ffl", "--path", "sound\\Env\\Mine"}, ""},
          {2, {"{d}/fastfile/SND12.ffl"}, "--path is required"},
          {3, {"{d}/fastfile/SND12.ffl", "--path", "sound\\Env\\Colony"}, "Already Registered"},
          {4, {"{d}/fastfile/SND12.ffl", "--path", "sound\\Env\\Mine"}, "", {}, "fastfile"}}},
        {"convert",
         {{0, {"{d}/unready.wav", "{d}/converted.wav"}, ""},
          {2, {"{d}/unready.wav"}, "OUT is required"},
          {2, {"{d}/unready.wav", "{d}/converted.wav", "--bits", "sixteen"}, "--bits"},
          {3, {"{d}/notes.wav", "{d}/converted.wav"}, "notes.wav"},
          {3, {"{d}/ready.wav", "{d}/ready.wav"}, "is the input file"},
          {4, {"{d}/none.wav", "{d}/converted.wav"}, "No such file or directory"}}},
        {"check",
         {{0, {"{d}/ready.wav", "{d}/fastfile/SND12.ffl"}, ""},
          {1, {"{d}/ready.wav", "{d}/unready.wav"}, ""},
          {2, {}, "PATH is required"},
          {3, {"{d}/unready.wav", "{d}/fastfile/HUD.ffl"}, "GRAPHICS FFL"},
          {4, {"{d}/unready.wav", "{d}/none.wav"}, "No such file or directory"}}},
        {"diff",
         {{0, {"{d}/fastfile/SND12.ffl"}, ""},
          {1, {"{d}/fastfile/SND12.ffl", "{d}/other.ffl"}, ""},
          {2, {}, "FILE is required"},
          {3, {"{d}/other.ffl"}, "No backup other.bak"},
          {3, {"{d}/fastfile/SND12.ffl", "{d}/fastfile/HUD.ffl"}, "GRAPHICS FFL"},
          {4, {"{d}/fastfile/SND12.ffl", "{d}/none.bak"}, "No such file or directory"}}},
        {"apply",
         {{0, {"{d}/fastfile/SND12.ffl", "{d}/pack"}, ""},
          {0, {"{d}/fastfile/SND12.ffl", "{d}/pack", "--dry-run"}, ""},
          {1, {"{d}/fastfile/SND12.ffl", "{d}/unready-pack", "--dry-run"}, "--convert"},
          {2, {"{d}/fastfile/SND12.ffl"}, "DIR is required"},
          {3, {"{d}/fastfile/SND12.ffl", "{d}/unready-pack"}, "--convert"},
          {3, {"{d}/fastfile/HUD.ffl", "{d}/pack"}, "GRAPHICS FFL"},
          {4, {"{d}/fastfile/SND12.ffl", "{d}/no-pack"}, "No such file or directory"}}},
        {"backups",
         {{0, {"{d}/fastfile"}, ""},
          {2, {}, "DIR is required"},
          {4, {"{d}/no-folder"}, "No such file or directory"}}},
        {"restore",
         {{0, {"{d}/fastfile/SND12.bak"}, ""},
          {2, {"{d}/fastfile/SND12.bak", "--bogus"}, "--bogus"},
          {3, {"{d}/fastfile/SND12.ffl"}, "Not a backup"},
          {4, {"{d}/fastfile/Gone.bak"}, "No such file or directory"}}},
        {"pack install",
         {{0, {"{d}/modpack", "--game", "{d}"}, ""},
          {0, {"{d}/modpack", "--game", "{d}", "--dry-run"}, ""},
          {1, {"{d}/othermod", "--game", "{d}", "--dry-run"}, "the pack expects"},
          {2, {"--game", "{d}"}, "PACK is required"},
          {3, {"{d}/othermod", "--game", "{d}"}, "the pack expects"},
          {3, {"{d}/unreadymod", "--game", "{d}"}, "--convert"},
          {4, {"{d}/no-pack", "--game", "{d}"}, "No such file or directory"}}},
        {"pack remove",
         {{0, {"Drips", "--game", "{d}"}, "", {}, "", {{"pack", "install", "{d}/modpack", "--game", "{d}"}}},
          {1, {"Drips", "--game", "{d}", "--dry-run"}, "No pack named"},
          {2, {"--game", "{d}"}, "NAME is required"},
          {3, {"Drips", "--game", "{d}"}, "No pack named"},
          {4, {"Drips", "--game", "{d}"}, "not a database", {{"XDG_DATA_HOME", "{d}/baddata"}}}}},
        {"pack list",
         {{0, {"--game", "{d}"}, ""},
          {1, {"--game", "{d}"}, "changed outside Yowlpad", {}, "",
           {{"pack", "install", "{d}/modpack", "--game", "{d}"}, {"import", "{d}/fastfile/SND12.ffl", "0", "{d}/ready.wav"}}},
          {2, {"--bogus"}, "--bogus"},
          {4, {"--game", "{d}"}, "not a database", {{"XDG_DATA_HOME", "{d}/baddata"}}}}},
        {"pack conflicts",
         {{0, {"--game", "{d}"}, ""},
          {1, {"--game", "{d}"}, "", {}, "",
           {{"pack", "install", "{d}/modpack", "--game", "{d}"}, {"pack", "install", "{d}/modpack2", "--game", "{d}"}}},
          {2, {"--bogus"}, "--bogus"},
          {4, {"--game", "{d}"}, "not a database", {{"XDG_DATA_HOME", "{d}/baddata"}}}}},
        {"pack create",
         {{0, {"{d}/extracted", "--name", "N", "--pack-version", "1", "-o", "{d}/out.zip", "--game", "{d}"}, "", {}, "",
           {{"extract", "{d}/fastfile/SND12.ffl", "--all", "{d}/extracted"}, {"convert", "{d}/ready.wav", "{d}/extracted/drip.wav"}}},
          {2, {"--name", "N", "--pack-version", "1", "-o", "{d}/out.zip"}, "DIR is required"},
          {3, {"{d}/pack", "--name", "N", "--pack-version", "1", "-o", "{d}/out.zip", "--game", "{d}"}, "has no pack.json"},
          {4, {"{d}/extracted", "--name", "N", "--pack-version", "1", "-o", "{d}/no-folder/out.zip", "--game", "{d}"},
           "No such file or directory", {}, "",
           {{"extract", "{d}/fastfile/SND12.ffl", "--all", "{d}/extracted"}, {"convert", "{d}/ready.wav", "{d}/extracted/drip.wav"}}}}},
        {"history",
         {{0, {"--game", "{d}"}, ""},
          {2, {"--bogus"}, "--bogus"},
          {4, {"--game", "{d}"}, "not a database", {{"XDG_DATA_HOME", "{d}/baddata"}}}}},
        {"history restore",
         {{0, {"1", "--game", "{d}"}, "", {}, "",
           {{"pack", "install", "{d}/modpack", "--game", "{d}"}, {"pack", "remove", "Drips", "--game", "{d}"}}},
          {1, {"5", "--game", "{d}", "--dry-run"}, "not kept"},
          {2, {"--game", "{d}"}, "ID is required"},
          {3, {"5", "--game", "{d}"}, "not kept"},
          {4, {"1", "--game", "{d}"}, "not a database", {{"XDG_DATA_HOME", "{d}/baddata"}}}}},
        {"vanilla",
         {{0, {"--game", "{d}"}, "", {}, "", {{"pack", "install", "{d}/modpack", "--game", "{d}"}}},
          {2, {"--bogus"}, "--bogus"},
          {3, {"--game", "{d}/no-game"}, "not a folder"},
          {4, {"--game", "{d}"}, "not a database", {{"XDG_DATA_HOME", "{d}/baddata"}}}}},
        {"game",
         {{0, {}, ""},
          {1, {}, "", {{"HOME", "{d}/nobody"}}},
          // A store that cannot be read names no game; the others are still asked.
          {1, {}, "", {{"HOME", "{d}/nobody"}, {"YOWLPAD_REGISTRY", "{d}/damaged.reg"}}},
          {0, {}, "", {{"YOWLPAD_REGISTRY", "{d}/damaged.reg"}}},
          {2, {"--bogus"}, "--bogus"}}},
    };
    return all;
}

// A command's words: "pack install" is the command install of the command pack.
std::vector<std::string> words(const std::string& command) {
    // Splits on single spaces. For the last word find returns npos, which min clamps to the size.
    // Example: "pack install" gives "pack" (at 0, end 4), then "install" (at 5, end 12), and the
    // loop ends at 13. An empty command gives no words; two spaces in a row would give an empty
    // word.
    std::vector<std::string> out;
    for (std::size_t at = 0; at < command.size();) {
        const std::size_t end = std::min(command.find(' ', at), command.size());
        out.push_back(command.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

std::string expand(std::string s, const std::string& dir) {
    // The search resumes after the inserted folder, so a folder path that itself contains "{d}" is
    // not expanded again.
    for (auto at = s.find("{d}"); at != std::string::npos; at = s.find("{d}", at + dir.size())) s.replace(at, 3, dir);
    return s;
}

} // namespace

TEST(CliExitCodes, EveryCommandGivesTheTablesCodes) {
    const CliCopy cli;
    std::vector<std::string> notRun;
    for (const Command& command : table()) {
        for (const Case& c : command.cases) {
            // Every case gets a fresh scene, so no case sees another's writes or installed packs.
            TempDir d;
            writeScene(d);
            // By default HOME holds the Wine prefix that names the game, WINEPREFIX is empty, and
            // config, data and the registry store all live inside the scene.
            std::map<std::string, std::string> env = {{"HOME", "{d}/home"},
                                                      {"WINEPREFIX", ""},
                                                      {"XDG_CONFIG_HOME", "{d}/config"},
                                                      {"XDG_DATA_HOME", "{d}/data"},
                                                      {"YOWLPAD_REGISTRY", "{d}/config/store.reg"}};
            for (const auto& [name, value] : c.env) env[name] = value;
            std::vector<std::unique_ptr<ScopedEnv>> scoped;
            // The variables are held in scope until the end of this case's iteration.
            for (const auto& [name, value] : env) scoped.push_back(std::make_unique<ScopedEnv>(name, expand(value, d.path())));

            std::vector<std::string> args = words(command.name);
            for (const std::string& a : c.args) args.push_back(expand(a, d.path()));
            // Each setup command must exit 0, or the case cannot say anything about the command
            // under test.
            for (const std::vector<std::string>& first : c.before) {
                std::vector<std::string> expanded;
                for (const std::string& a : first) expanded.push_back(expand(a, d.path()));
                const CliRun r = runCli(expanded);
                ASSERT_EQ(r.exitCode, 0) << "a command run first failed: " << expanded.front() << " " << r.err;
            }
            std::string shown;
            for (const std::string& a : args) shown += " " + a;
            SCOPED_TRACE("yowlpad-cli" + shown + " -> " + std::to_string(c.code));

            std::optional<ReadOnlyFolder> readOnly;
            if (!c.readOnly.empty()) {
                readOnly.emplace(d.file(c.readOnly));
                // When the folder cannot be made read-only for this process, the case is skipped
                // and recorded rather than failed.
                if (!readOnly->effective()) {
                    notRun.push_back("yowlpad-cli" + shown);
                    continue;
                }
            }
            // Taken after the setup runs and the read-only step, so it is the state the command
            // itself must leave alone.
            const auto before = snapshotTree(d.path(), true);
            const CliRun r = runCli(args);
            EXPECT_EQ(r.exitCode, c.code) << r.err;
            // Codes 2 to 4 must explain themselves on stderr; 0 and 1 may be silent.
            if (c.code >= 2) {
                EXPECT_FALSE(r.err.empty()) << "ended " << r.exitCode << " without a word";
            }
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
            // A usage error points to --help and prints nothing on stdout.
            if (c.code == 2) {
                EXPECT_NE(r.err.find("Run with --help"), std::string::npos) << r.err;
                EXPECT_EQ(r.out, "");
            }
            // Whatever the answer, a run that was not done changed nothing.
            if (c.code != 0) {
                EXPECT_EQ(snapshotTree(d.path(), true), before);
            }
        }
    }
    // Skipping after the loop keeps every case that did run; only the first one not run is named.
    if (!notRun.empty())
        GTEST_SKIP() << "this process writes into any folder (root with neither chattr nor a way to put its "
                        "capabilities aside); not run: " << notRun.front();
}

// Each command's help names the codes it gives, in the table's words, and no other; the
// program's help ends with the whole table, and the README gives the same table.
TEST(CliExitCodes, TheHelpAndTheReadmeSayTheSameTable) {
    for (const Command& command : table()) {
        SCOPED_TRACE(command.name);
        std::set<int> given;
        // The codes this command can give, according to the table, for example {0, 2, 4} for
        // "backups".
        for (const Case& c : command.cases) given.insert(c.code);
        std::vector<std::string> helpArgs = words(command.name);
        helpArgs.push_back("--help");
        const CliRun help = runCli(helpArgs);
        ASSERT_EQ(help.exitCode, 0) << help.err;
        // The sentence as one line, whatever the help's wrapping.
        std::string text = help.out;
        // Wrapped help lines are joined so the sentence can be matched as one line.
        std::replace(text.begin(), text.end(), '\n', ' ');
        const auto sentence = text.find("Exit codes: ");
        ASSERT_NE(sentence, std::string::npos) << help.out;
        // Runs from "Exit codes: " to the next ". ". If there is none, the npos difference makes
        // substr take the rest of the text.
        const std::string codes = text.substr(sentence, text.find(". ", sentence) - sentence);
        for (const auto& [code, words] : kCodeWords) {
            // Each code must be named exactly when the table gives it. So "backups" must not
            // mention "1 the answer is no".
            const bool named = codes.find(std::to_string(code) + " " + words) != std::string::npos;
            EXPECT_EQ(named, given.count(code) == 1) << "code " << code << ": " << codes;
        }
    }

    const CliRun help = runCli({"--help"});
    ASSERT_EQ(help.exitCode, 0) << help.err;
    const auto start = help.out.find("Exit codes, the same for every command:\n");
    ASSERT_NE(start, std::string::npos) << help.out;
    // The table is the last thing the help prints.
    const std::string tableText = help.out.substr(start, help.out.find_last_not_of('\n') + 2 - start);
    for (const auto& [code, words] : kCodeWords) {
        const std::string line = "  " + std::to_string(code) + "  " + words;
        EXPECT_NE(tableText.find("\n" + line), std::string::npos) << tableText;
    }
    // The last line "\n  4  " (6 characters) plus the 36 characters of the words plus "\n" is 43
    // characters. The match must start at size - 43, that is, end tableText.
    EXPECT_EQ(tableText.rfind("\n  4  " + kCodeWords.at(4) + "\n"), tableText.size() - kCodeWords.at(4).size() - 7)
        << tableText;

    // The README must contain the table exactly as --help prints it, trailing newline included.
    const std::string readme = files::readWholeFile(std::string(YOWLPAD_SOURCE_DIR) + "/README.md");
    EXPECT_NE(readme.find(tableText), std::string::npos) << "README.md does not give the table as --help does:\n" << tableText;
}
