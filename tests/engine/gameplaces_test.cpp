// Finding the game where Linux players keep it: Wine prefixes (32- and 64-bit registries,
// $WINEPREFIX, Proton), Steam libraries (a second library, the Flatpak Steam), and damaged files
// that must give nothing rather than a wrong folder. Each fake home is checked through the engine
// and through `yowlpad-cli game --json`.
#include "game/discovery.hpp"
#include "game/gameplaces.hpp"
#include "game/vdf.hpp"

#include "platform/registry.hpp"
#include "tests/support/clirun.hpp"
#include "tests/support/scopedenv.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

using namespace yp;
using namespace yp::discovery;
using yp::test::CliCopy;
using yp::test::ScopedEnv;
using yp::test::TempDir;

namespace {

namespace fs = std::filesystem;

// The game's key as Wine writes it into a prefix's system.reg, under `under` ("" or
// "Wow6432Node\\\\"), its first value holding `windowsPath` as it is written in the file.
std::string systemReg(const std::string& under, const std::string& windowsPathEscaped,
                      const char* arch = "win32") {
    // Builds a small system.reg text: an #arch line, then an unrelated key that the reader has to
    // pass over, then the game's key with "Install Path" as its first value and a dword after it.
    // Each "\\\\" in the literal is two backslashes in the file, which is how system.reg writes
    // one separator in a key name.
    return std::string("WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=") + arch +
           "\n\n[Software\\\\Classes\\\\.txt] 1700000000\n#time=1da0000000000000\n@=\"txtfile\"\n\n"
           "[Software\\\\" + under + "Fox Interactive\\\\Aliens versus Predator] 1700000000\n"
           "#time=1da0000000000000\n\"Install Path\"=\"" + windowsPathEscaped + "\"\n\"Version\"=dword:00000001\n";
}

// A Windows path written into system.reg: each '\' doubled.
std::string escaped(const std::string& windowsPath) {
    std::string out;
    // Example: C:\GAMES\AVP becomes C:\\GAMES\\AVP. Every other character, '/' included, is copied
    // unchanged.
    for (char c : windowsPath) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
}

// A Linux path as Wine's Z: drive names it.
std::string onDriveZ(const std::string& path) {
    // Example: /tmp/x/games/avp becomes Z:\tmp\x\games\avp. The result is not escaped, so the
    // Proton case passes it through escaped() before writing it.
    std::string out = "Z:";
    for (char c : path) out += c == '/' ? '\\' : c;
    return out;
}

void link(const std::string& target, const std::string& at) {
    // create_symlink needs the parent folder to exist, so it is made first. A relative target such
    // as "../drive_c" resolves against the link's own folder, as Wine's dosdevices links do.
    fs::create_directories(fs::path(at).parent_path());
    fs::create_symlink(target, at);
}

// A game folder: its fast-file folder (named as given) with a catalogue, and avp.exe.
void game(const TempDir& d, const std::string& rel, const std::string& fastfile = "fastfile") {
    // The catalogue holds one fast-file line with a CRLF ending. The folder name can be given in
    // another case, and the expected results then carry that on-disk name.
    d.write(rel + "/" + fastfile + "/FFINFO.TXT", "SOUND\\ENV\\COLONY;colony.ffl\r\n");
    // The tests need only the file's name and presence. It holds just the two bytes MZ.
    d.write(rel + "/AvP.exe", "MZ");
}

std::string libraryFolders(const std::vector<std::string>& paths) {
    std::string out = "\"libraryfolders\"\n{\n";
    // The newer nested layout: each library sits under its index as key, with a path, an empty
    // label and one apps entry.
    for (std::size_t i = 0; i < paths.size(); ++i)
        out += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" + paths[i] +
               "\"\n\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"1\"\n\t\t}\n\t}\n";
    return out + "}\n";
}

std::string appManifest(const std::string& installdir, const char* appid = "3730") {
    // The default appid matches the compatdata/3730 folder of the Proton case and the
    // appmanifest_3730.acf names. installdir is a folder name under steamapps/common.
    return std::string("\"AppState\"\n{\n\t\"appid\"\t\t\"") + appid +
           "\"\n\t\"name\"\t\t\"Aliens versus Predator Classic 2000\"\n\t\"installdir\"\t\t\"" + installdir +
           "\"\n\t\"UserConfig\"\n\t{\n\t\t\"language\"\t\t\"english\"\n\t}\n}\n";
}

// What discovery should report for one case. Every path is relative to the test's TempDir and goes
// through d.file before it is compared.
struct Expect {
    Source source;
    std::string gameDir;     // relative to the test's folder ("" with Source::None)
    std::string fastfile;    // the fast-file folder's name on the disk
    std::string origin;      // relative to the test's folder
};

// One fake layout. Both the engine test and the command-line test run every entry.
struct Case {
    const char* name;
    // Builds the fake home at "home" (and anything else) inside the test's folder; returns the
    // $WINEPREFIX to use, relative to the test's folder, or "".
    std::function<std::string(const TempDir&)> build;
    Expect expect;
};

// A function-local static built on the first call. The lambdas capture nothing and take the
// TempDir as a parameter, so each test builds a fresh tree from the same table.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"32-bit Wine prefix, names in another case",
         [](const TempDir& d) {
             // The key names C:\GAMES\AVP in capitals while the disk has drive_c/Games/AvP, so the
             // mapping has to match each path component without regard to case.
             d.write("home/.wine/system.reg", systemReg("", escaped("C:\\GAMES\\AVP")));
             d.mkdir("home/.wine/drive_c");
             link("../drive_c", d.file("home/.wine/dosdevices/c:"));
             game(d, "home/.wine/drive_c/Games/AvP", "FASTFILE");
             return "";
         },
         {Source::Wine, "home/.wine/drive_c/Games/AvP", "FASTFILE", "home/.wine"}},
        {"64-bit Wine prefix keeps the key under Wow6432Node, no drive links",
         [](const TempDir& d) {
             // The key sits under Wow6432Node with a lowercase drive letter and a trailing
             // backslash. There is no dosdevices link, yet the expected folder is under drive_c.
             d.write("home/.wine/system.reg", systemReg("Wow6432Node\\\\", escaped("c:\\Program Files (x86)\\AVP\\"), "win64"));
             game(d, "home/.wine/drive_c/Program Files (x86)/AVP");
             return "";
         },
         {Source::Wine, "home/.wine/drive_c/Program Files (x86)/AVP", "fastfile", "home/.wine"}},
        {"$WINEPREFIX before ~/.wine, drive D: through its link",
         [](const TempDir& d) {
             // $WINEPREFIX names a prefix whose D: reaches "disk" only through an absolute
             // dosdevices link. ~/.wine also holds a complete game, and the expectation shows the
             // $WINEPREFIX one wins.
             d.write("prefixes/avp/system.reg", systemReg("", escaped("D:\\AVP")));
             link(d.file("disk"), d.file("prefixes/avp/dosdevices/d:"));
             game(d, "disk/AVP");
             d.write("home/.wine/system.reg", systemReg("", escaped("C:\\AVP")));
             game(d, "home/.wine/drive_c/AVP");
             return "prefixes/avp";
         },
         {Source::Wine, "disk/AVP", "fastfile", "prefixes/avp"}},
        {"Proton prefix naming the game on drive Z:",
         [](const TempDir& d) {
             game(d, "games/avp");
             // A Proton prefix under compatdata/3730/pfx. Its key gives the game's absolute Linux
             // path on Z:, and z: links to "/", so the same absolute path comes back; the origin
             // is the pfx folder.
             d.write("home/.local/share/Steam/steamapps/compatdata/3730/pfx/system.reg",
                     systemReg("", escaped(onDriveZ(d.file("games/avp")))));
             link("/", d.file("home/.local/share/Steam/steamapps/compatdata/3730/pfx/dosdevices/z:"));
             return "";
         },
         {Source::Wine, "games/avp", "fastfile", "home/.local/share/Steam/steamapps/compatdata/3730/pfx"}},
        {"Steam with the game in its second library",
         [](const TempDir& d) {
             // The Steam root's libraryfolders.vdf lists the root first and a second library after
             // it. The root holds only a manifest for another appid, so the game is found only in
             // the second library, which becomes the origin.
             d.write("home/.local/share/Steam/steamapps/libraryfolders.vdf",
                     libraryFolders({d.file("home/.local/share/Steam"), d.file("mnt/SteamLibrary")}));
             d.write("home/.local/share/Steam/steamapps/appmanifest_228980.acf", appManifest("Steamworks Shared", "228980"));
             d.write("mnt/SteamLibrary/steamapps/appmanifest_3730.acf", appManifest("Aliens versus Predator Classic"));
             game(d, "mnt/SteamLibrary/steamapps/common/Aliens versus Predator Classic");
             // ~/.steam/steam is the same Steam folder under another name.
             link(d.file("home/.local/share/Steam"), d.file("home/.steam/steam"));
             return "";
         },
         {Source::Steam, "mnt/SteamLibrary/steamapps/common/Aliens versus Predator Classic", "fastfile", "mnt/SteamLibrary"}},
        {"Flatpak Steam, an older library list",
         [](const TempDir& d) {
             const std::string root = "home/.var/app/com.valvesoftware.Steam/.local/share/Steam";
             // An old-format list that names no library paths, only stats keys. The game's
             // manifest lies in the Flatpak Steam root itself, so that root has to be searched
             // without being listed.
             d.write(root + "/steamapps/libraryfolders.vdf",
                     "// written by Steam\n\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\n"
                     "\t\"ContentStatsID\"\t\t\"-123\"\n}\n");
             d.write(root + "/steamapps/appmanifest_3730.acf", appManifest("AvP Classic"));
             game(d, root + "/steamapps/common/AvP Classic");
             return "";
         },
         {Source::Steam, "home/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/common/AvP Classic", "fastfile",
          "home/.var/app/com.valvesoftware.Steam/.local/share/Steam"}},
        {"nothing at all",
         [](const TempDir& d) {
             // Only an empty home: no prefix, no Steam. The expectation is Source::None with every
             // path empty.
             d.mkdir("home");
             return "";
         },
         {Source::None, "", "", ""}},
        {"damaged system.reg and VDF files give nothing",
         [](const TempDir& d) {
             // Each would lead to a game folder, were it read whole.
             game(d, "home/.wine/drive_c/AVP");
             // An unterminated quoted string after the game's key. The expectation shows that the
             // whole file gives nothing, even though the good key comes before the damage.
             d.write("home/.wine/system.reg", systemReg("", escaped("C:\\AVP")) + "\"Broken\"=\"no end\n");
             // Cutting the text at 60 characters leaves the first library entry unfinished.
             d.write("home/.local/share/Steam/steamapps/libraryfolders.vdf",
                     libraryFolders({d.file("lib2")}).substr(0, 60));
             d.write("lib2/steamapps/appmanifest_3730.acf", appManifest("AVP"));
             game(d, "lib2/steamapps/common/AVP");
             // A manifest whose installdir string is never closed.
             d.write("home/.local/share/Steam/steamapps/appmanifest_3730.acf", "\"AppState\"\n{\n\t\"installdir\"\t\t\"AVP\n}\n");
             game(d, "home/.local/share/Steam/steamapps/common/AVP");
             // A prefix under home/Games whose game key holds a line that is not a value.
             d.write("home/Games/avp/system.reg", "WINE REGISTRY Version 2\n[Software\\\\Fox Interactive\\\\Aliens versus Predator]\nthis is not a value\n");
             return "";
         },
         {Source::None, "", "", ""}},
        {"a key left by an uninstalled game is passed over for Steam",
         [](const TempDir& d) {
             d.write("home/.wine/system.reg", systemReg("", escaped("C:\\AVP")));
             // The Wine key leads to a folder that exists but has no game files. Discovery passes
             // it over and takes the Steam install under ~/.steam/steam.
             d.mkdir("home/.wine/drive_c/AVP");  // the folder remains, empty
             d.write("home/.steam/steam/steamapps/appmanifest_3730.acf", appManifest("AVP"));
             game(d, "home/.steam/steam/steamapps/common/AVP");
             return "";
         },
         {Source::Steam, "home/.steam/steam/steamapps/common/AVP", "fastfile", "home/.steam/steam"}},
        {"a launcher's prefix",
         [](const TempDir& d) {
             // A prefix under home/Games, which is neither ~/.wine nor $WINEPREFIX. C: maps to
             // drive_c without any dosdevices link.
             d.write("home/Games/aliens-versus-predator/system.reg", systemReg("", escaped("C:\\Fox\\AVP")));
             game(d, "home/Games/aliens-versus-predator/drive_c/Fox/AVP");
             return "";
         },
         {Source::Wine, "home/Games/aliens-versus-predator/drive_c/Fox/AVP", "fastfile", "home/Games/aliens-versus-predator"}},
    };
    return all;
}

// The program's own store with no key for the game.
class EmptyRegistry : public Registry {
public:
    // Each lookup reports no key and each write is dropped, so the program's own store never
    // answers and only Wine or Steam can.
    bool openKey(const std::string&) override { return false; }
    void createKey(const std::string&) override {}
    std::optional<std::string> readString(const std::string&, const std::string&) override { return {}; }
    void writeString(const std::string&, const std::string&, const std::string&) override {}
    std::optional<RegValue> firstValue(const std::string&) override { return {}; }
};

} // namespace

TEST(GamePlaces, FoundThroughTheEngine) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        TempDir d;
        const std::string prefix = c.build(d);
        // The case's prefix becomes an absolute $WINEPREFIX, or "" when the case returns none.
        const gameplaces::Environment env{d.file("home"), prefix.empty() ? "" : d.file(prefix)};
        EmptyRegistry store;
        // A fresh "prog" folder (with a trailing slash) and a config file that no case writes
        // leave Wine and Steam as the only places to find the game.
        const Discovery got = discover(d.mkdir("prog") + "/", store, d.file("config/avp.ovr"), env);
        EXPECT_EQ(got.source, c.expect.source);
        const bool found = c.expect.source != Source::None;
        EXPECT_EQ(got.directory, found ? d.file(c.expect.gameDir) : "");
        EXPECT_EQ(got.fastFileFolder, found ? d.file(c.expect.gameDir + "/" + c.expect.fastfile) : "");
        EXPECT_EQ(got.origin, found ? d.file(c.expect.origin) : "");
        // registryMissing is expected to be set exactly when nothing was found. The store never
        // holds the key, so a Wine or Steam find clears it.
        EXPECT_EQ(got.registryMissing, !found);
        // The human-readable "found through" line must name the same origin folder.
        if (found) EXPECT_NE(foundThroughLine(got).find(got.origin), std::string::npos);
    }
}

TEST(GamePlaces, FoundThroughTheCommandLine) {
    const CliCopy cli;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        TempDir d;
        const std::string prefix = c.build(d);
        // Each ScopedEnv puts back the variable when the loop body ends. YOWLPAD_REGISTRY points
        // at a store file that these cases never write, which plays the part of EmptyRegistry.
        ScopedEnv home("HOME", d.file("home"));
        ScopedEnv wine("WINEPREFIX", prefix.empty() ? "" : d.file(prefix));
        ScopedEnv config("XDG_CONFIG_HOME", d.file("config"));
        ScopedEnv store("YOWLPAD_REGISTRY", d.file("config/store.reg"));
        const auto run = yp::test::runCli({"game", "--json"});
        const bool found = c.expect.source != Source::None;
        // The command exits 0 when it finds the game and 1 when it doesn't. stderr is shown on a
        // mismatch.
        EXPECT_EQ(run.exitCode, found ? 0 : 1) << run.err;
        // Parsing with exceptions off turns bad output into a discarded value. That value is not
        // an object, so the next assertion fails and prints stdout.
        const auto json = nlohmann::json::parse(run.out, nullptr, false);
        ASSERT_TRUE(json.is_object()) << run.out;
        if (found) {
            EXPECT_EQ(json["game_dir"], d.file(c.expect.gameDir));
            EXPECT_EQ(json["fastfile_dir"], d.file(c.expect.gameDir + "/" + c.expect.fastfile));
            EXPECT_EQ(json["source"], c.expect.source == Source::Wine ? "wine" : "steam");
            EXPECT_EQ(json["origin"], d.file(c.expect.origin));
        } else {
            EXPECT_TRUE(json["game_dir"].is_null());
            EXPECT_TRUE(json["source"].is_null());
            // When nothing is found, the missing-key message goes to stderr and the JSON fields
            // are null.
            EXPECT_NE(run.err.find(kRegistryMissing), std::string::npos);
        }
    }
}

// The program's own sources still come first, and the command line names them as the window
// takes them.
TEST(GamePlaces, OwnSourcesBeforeWineAndSteamOnTheCommandLine) {
    const CliCopy cli;
    // Each row removes the source that won the row above. A stored key beats Wine and the config
    // file, Wine beats the config file, and the config file answers last. The configured path
    // keeps its trailing slash in game_dir.
    const struct { bool storeKey; bool wine; bool config; const char* source; const char* dir; } rows[] = {
        {true, true, true, "registry", "stored"},
        {false, true, true, "wine", "home/.wine/drive_c/AVP"},
        {false, false, true, "config", "configured/"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.source);
        TempDir d;
        game(d, "stored");
        game(d, "configured");
        // The store's key holds a Linux path directly, not a Windows one.
        if (r.storeKey)
            d.write("config/store.reg", "WINE REGISTRY Version 2\n\n[Software\\\\Fox Interactive\\\\Aliens versus Predator] 1\n"
                                        "\"Install Path\"=\"" + d.file("stored") + "\"\n");
        if (r.wine) {
            d.write("home/.wine/system.reg", systemReg("", escaped("C:\\AVP")));
            game(d, "home/.wine/drive_c/AVP");
        }
        // The override file under $XDG_CONFIG_HOME/yowlpad holds the folder with a trailing slash
        // and a newline.
        if (r.config) d.write("config/yowlpad/avp.ovr", d.file("configured") + "/\n");
        d.mkdir("home");
        ScopedEnv home("HOME", d.file("home"));
        // An empty $WINEPREFIX leaves only the fake home's ~/.wine as a Wine source.
        ScopedEnv wine("WINEPREFIX", "");
        ScopedEnv config("XDG_CONFIG_HOME", d.file("config"));
        ScopedEnv store("YOWLPAD_REGISTRY", d.file("config/store.reg"));
        const auto run = yp::test::runCli({"game", "--json"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const auto json = nlohmann::json::parse(run.out, nullptr, false);
        ASSERT_TRUE(json.is_object()) << run.out;
        EXPECT_EQ(json["source"], r.source);
        EXPECT_EQ(json["game_dir"], d.file(r.dir));
        // Example: "configured/" gives configured/fastfile with no doubled slash, while "stored"
        // gives stored/fastfile.
        EXPECT_EQ(json["fastfile_dir"], d.file(r.dir) + (std::string(r.dir).ends_with("/") ? "" : "/") + "fastfile");
        // Without --json the same answer in lines.
        const auto plain = yp::test::runCli({"game"});
        EXPECT_EQ(plain.exitCode, 0);
        // Plain output writes one "key: value" line per field.
        EXPECT_NE(plain.out.find("game_dir: " + d.file(r.dir) + "\n"), std::string::npos) << plain.out;
        EXPECT_NE(plain.out.find(std::string("source: ") + r.source), std::string::npos) << plain.out;
    }
}

TEST(GamePlaces, WindowsPathsMappedThroughTheDriveLinks) {
    TempDir d;
    d.mkdir("pfx/drive_c/Games/AvP");
    d.mkdir("other/Data");
    // c: is a relative link and E: an absolute one with a capital letter. The rows below reach it
    // as lowercase e:.
    link("../drive_c", d.file("pfx/dosdevices/c:"));
    link(d.file("other"), d.file("pfx/dosdevices/E:"));
    const std::string c = d.file("pfx/drive_c");
    // Drive letters and components match in any case. Trailing separators, forward slashes and
    // doubled slashes are accepted, and a bare drive gives its root. A missing folder, any "..",
    // an unknown drive, a UNC path, a relative path, a non-letter drive or empty text give
    // nullopt.
    const struct { const char* windows; std::optional<std::string> linux; } rows[] = {
        {"C:\\Games\\AvP", c + "/Games/AvP"},
        {"c:\\games\\AVP\\", c + "/Games/AvP"},
        {"C:/Games//AvP", c + "/Games/AvP"},
        {"C:", c},
        {"e:\\data", d.file("other/Data")},
        {"C:\\Games\\Missing", std::nullopt},
        {"C:\\Games\\..\\Games\\AvP", std::nullopt},
        {"D:\\AvP", std::nullopt},            // no such drive
        {"\\\\server\\share\\AvP", std::nullopt},
        {"AvP", std::nullopt},
        {"1:\\AvP", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& r : rows) EXPECT_EQ(gameplaces::linuxPathIn(d.file("pfx"), r.windows), r.linux) << r.windows;
}

TEST(GamePlaces, SteamLibrariesListedOnceEach) {
    TempDir d;
    const std::string root = d.file("home/.local/share/Steam");
    // The new-format list names the root, lib2 with a trailing slash, and a folder that does not
    // exist.
    d.write("home/.local/share/Steam/steamapps/libraryfolders.vdf",
            libraryFolders({root, d.file("lib2") + "/", d.file("missing")}));
    d.mkdir("lib2");
    // The old config/libraryfolders.vdf names lib3 and lib2 again.
    d.write("home/.local/share/Steam/config/libraryfolders.vdf",
            "\"LibraryFolders\"\n{\n\t\"1\"\t\t\"" + d.file("lib3") + "\"\n\t\"2\"\t\t\"" + d.file("lib2") + "\"\n}\n");
    d.mkdir("lib3");
    // ~/.steam/steam is the same root reached through a link.
    link(root, d.file("home/.steam/steam"));
    // Each library appears once, in the order first met. The trailing slash is dropped, the
    // missing folder is left out, and the root reached through the link is not listed twice.
    const std::vector<std::string> expected{root, d.file("lib2"), d.file("lib3")};
    EXPECT_EQ(gameplaces::steamLibraries({d.file("home"), ""}), expected);
    // Without a home there are no libraries.
    EXPECT_TRUE(gameplaces::steamLibraries({"", ""}).empty());
}

TEST(Vdf, ParsesSteamsTextFormat) {
    // Keys are matched in any case. Comments, [$WIN32] conditions and a leading UTF-8 BOM are
    // skipped, and escapes in quoted strings are decoded. A block is not a value. Every damage row
    // makes the whole parse fail: an unclosed block or string, a key without a value, an extra
    // brace, or three top-level tokens.
    const struct { const char* text; std::vector<std::string> path; std::optional<std::string> value; } rows[] = {
        {"\"a\" { \"b\" \"c\" }", {"a", "b"}, "c"},
        {"\"A\"{\"B\"\"c\"}", {"a", "b"}, "c"},                        // no spaces, keys in any case
        {"a { b c }", {"a", "b"}, "c"},                                 // bare tokens
        {"\"a\"\n{\n  // a comment \"b\" \"x\"\n  \"b\" \"c\" // after\n}\n", {"a", "b"}, "c"},
        {"\"a\" { \"b\" \"C:\\\\Games\\\\AVP\" }", {"a", "b"}, "C:\\Games\\AVP"},
        {"\"a\" { \"b\" \"say \\\"hi\\\"\\n\\tthere\" }", {"a", "b"}, "say \"hi\"\n\tthere"},
        {"\"a\" { \"b\" \"c\" [$WIN32] \"d\" \"e\" }", {"a", "d"}, "e"},
        {"\xEF\xBB\xBF\"a\" { \"b\" { \"c\" \"d\" } }", {"a", "b", "c"}, "d"},
        {"\"a\" { \"b\" \"\" }", {"a", "b"}, ""},
        {"\"a\" { \"b\" { } }", {"a", "b"}, std::nullopt},               // a block, not a value
        // Damage: nothing at all, not the part before it.
        {"\"a\" { \"b\" \"c\" ", {"a", "b"}, std::nullopt},
        {"\"a\" { \"b\" \"c }", {"a", "b"}, std::nullopt},
        {"\"a\" { \"b\" }", {"a", "b"}, std::nullopt},
        {"\"a\" { \"b\" \"c\" } }", {"a", "b"}, std::nullopt},
        {"\"a\" \"b\" \"c\"", {"a"}, std::nullopt},
    };
    for (const auto& r : rows) {
        const auto doc = vdf::parse(r.text);
        std::optional<std::string> got;
        if (doc) {
            const vdf::Node* n = &*doc;
            // Every key but the last is walked with child. A null child leaves got empty, so a
            // missing path and a failed parse both compare as nullopt.
            for (std::size_t i = 0; n && i + 1 < r.path.size(); ++i) n = vdf::child(*n, r.path[i]);
            if (n) got = vdf::valueOf(*n, r.path.back());
        }
        EXPECT_EQ(got, r.value) << r.text;
    }
    // Deep nesting from a damaged or hostile file ends in nothing, not a crash.
    std::string deep;
    // 100,000 unclosed "a {" openings. The parse must give nullopt rather than crash.
    for (int i = 0; i < 100000; ++i) deep += "a {";
    EXPECT_EQ(vdf::parse(deep), std::nullopt);
    // Empty text parses to an empty document, not to a failure.
    EXPECT_TRUE(vdf::parse("").has_value());
}
