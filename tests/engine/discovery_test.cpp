/*
 * Tests how the game folder is found and remembered. readFirstLine reads override and config
 * files, registryGameDirectory takes the first string value of the game key, and discover tries
 * the override file, then the registry, then the config file. The tests also cover how the
 * fast-file folder is matched regardless of case, where the config file lives according to the
 * environment, and how it is written and deleted, including injected failures. SpyRegistry and
 * EnvGuard supply an in-memory registry and temporary environment values.
 */
#include "game/discovery.hpp"

#include "fastfile/catalogue.hpp"

#include "platform/files.hpp"
#include "platform/registry.hpp"
#include "tests/support/ordinaryuser.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace yp;
using namespace yp::discovery;
using yp::test::AsOrdinaryUser;
using yp::test::TempDir;

namespace {

// A registry on a store held in memory that notes whether anything asked it about the game.
class SpyRegistry : public Registry {
public:
    // The store is parsed from Wine registry text. Only openKey, readString and firstValue count
    // as reads, and the two write methods do nothing.
    explicit SpyRegistry(std::string_view storeText = "") { RegistryStore::parse(storeText, store); }
    bool openKey(const std::string& key) override { ++reads; return store.hasKey(key); }
    void createKey(const std::string&) override {}
    std::optional<std::string> readString(const std::string&, const std::string&) override { ++reads; return {}; }
    void writeString(const std::string&, const std::string&, const std::string&) override {}
    std::optional<RegValue> firstValue(const std::string& key) override { ++reads; return store.firstValue(key); }

    RegistryStore store;
    int reads = 0;
};

std::string gameKeyWith(const std::string& values) {
    // The values text goes right after the game key's section line, so an empty argument gives the
    // key with no values.
    return "WINE REGISTRY Version 2\n\n[Software\\\\Fox Interactive\\\\Aliens versus Predator] 1\n" + values;
}

// Points XDG_CONFIG_HOME and HOME somewhere for the length of a test.
class EnvGuard {
public:
    // name is kept as a pointer, so it must outlive the guard. A null value unsets the variable
    // instead of setting it.
    EnvGuard(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1); else ::unsetenv(name);
    }
    ~EnvGuard() {
        // Restores the saved value, or unsets the variable if it had none before.
        if (old_) ::setenv(name_, old_->c_str(), 1); else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

// Any of CR LF, LF or a lone CR ends the line. Spaces and a trailing slash are kept, a leading
// line end gives "", and an empty file gives "" rather than nullopt.
TEST(Discovery, FirstLineEndsAtAnyLineEnd) {
    TempDir d;
    const struct { const char* content; const char* line; } cases[] = {
        {"/games/avp\r\nsecond\r\n", "/games/avp"},
        {"/games/avp\nsecond\n", "/games/avp"},
        {"/games/avp", "/games/avp"},
        {"/games/avp\rsecond", "/games/avp"},
        {"/games/my avp/\n", "/games/my avp/"},
        {"\r\n/games/avp\r\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        const std::string path = d.write("avp.ovr", c.content);
        EXPECT_EQ(readFirstLine(path), std::optional<std::string>(c.line)) << c.content;
    }
    // A line longer than one read block still comes back whole.
    const std::string longLine = "/" + std::string(1500, 'x');
    EXPECT_EQ(readFirstLine(d.write("long.ovr", longLine + "\r\nnext")), longLine);
    // No file, or a folder where the file would be: there is no first line.
    EXPECT_EQ(readFirstLine(d.file("missing.ovr")), std::nullopt);
    // A folder in place of the file gives nullopt, the same as a missing file, not an error.
    EXPECT_EQ(readFirstLine(d.mkdir("folder.ovr")), std::nullopt);
}

TEST(Discovery, UnreadableFileIsAnIoError) {
    // A regular file whose first bytes cannot be read, even by root: the process's own memory
    // at address 0.
    EXPECT_THROW(readFirstLine("/proc/self/mem"), IoError);
    // A file nobody may read; root too, once it keeps to the permission bits.
    TempDir d;
    const std::string path = d.write("avp.ovr", "/games/avp\n");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    AsOrdinaryUser user;
    // If privileges cannot be dropped, a mode-0 file stays readable, so the check cannot run.
    if (!user.effective()) GTEST_SKIP() << "this process reads any file (root that may not put its capabilities aside)";
    EXPECT_THROW(readFirstLine(path), IoError);
}

TEST(Discovery, RegistryGivesItsFirstStringValue) {
    // Only the first listed value counts: if it is a dword or an empty string, the key counts as
    // absent even when a later string exists. A subkey or a parent key alone does not match.
    const struct { std::string store; std::optional<std::string> directory; } cases[] = {
        {gameKeyWith("\"Install Path\"=\"C:\\\\Games\\\\AVP\"\n\"Other\"=\"x\"\n"), "C:\\Games\\AVP"},
        // Whatever its name: the first one listed, even the key's default value.
        {gameKeyWith("@=\"/games/avp\"\n\"Install Path\"=\"/elsewhere\"\n"), "/games/avp"},
        // Key names compare without regard to case.
        {"WINE REGISTRY Version 2\n\n[software\\\\fox interactive\\\\aliens versus predator] 1\n\"P\"=\"/g\"\n", "/g"},
        // Nothing to make an install folder of: the key counts as absent.
        {gameKeyWith(""), std::nullopt},
        {gameKeyWith("\"Flags\"=dword:00000001\n\"Install Path\"=\"/games/avp\"\n"), std::nullopt},
        {gameKeyWith("\"Install Path\"=\"\"\n"), std::nullopt},
        {"WINE REGISTRY Version 2\n\n[Software\\\\Fox Interactive\\\\Aliens versus Predator\\\\Sub] 1\n\"P\"=\"/g\"\n",
         std::nullopt},
        {"WINE REGISTRY Version 2\n\n[Software\\\\Fox Interactive] 1\n\"P\"=\"/g\"\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SpyRegistry reg(c.store);
        EXPECT_EQ(registryGameDirectory(reg), c.directory) << c.store;
    }
}

TEST(Discovery, SourcesInOrderWithTheirFastFileFolders) {
    const std::string withKey = gameKeyWith("\"Install Path\"=\"/reg/avp\"\n");
    // registryMissing is true whenever the registry gave no directory, even if the config file
    // then did. registryRead is false only when an override was found, because the registry is
    // then never asked.
    const struct {
        const char* name;
        const char* overrideText;  // nullptr: no override file
        std::string store;
        const char* configText;    // nullptr: no config file
        Source source;
        const char* directory;
        const char* fastFileFolder;
        bool registryMissing;
        bool registryRead;
    } cases[] = {
        {"override wins", "/ovr/avp\r\n", withKey, "/cfg/avp/\n", Source::Override, "/ovr/avp", "/ovr/avp/fastfile", false, false},
        {"override alone", "/ovr/avp", "", nullptr, Source::Override, "/ovr/avp", "/ovr/avp/fastfile", false, false},
        {"registry before config", nullptr, withKey, "/cfg/avp/\n", Source::Registry, "/reg/avp", "/reg/avp/fastfile", false, true},
        {"config", nullptr, "", "/cfg/avp/\r\nignored\r\n", Source::ConfigFile, "/cfg/avp/", "/cfg/avp/fastfile", true, true},
        {"valueless key, config", nullptr, gameKeyWith(""), "/cfg/avp/\n", Source::ConfigFile, "/cfg/avp/", "/cfg/avp/fastfile", true, true},
        {"nothing", nullptr, "", nullptr, Source::None, "", "", true, true},
    };
    for (const auto& c : cases) {
        TempDir d;
        const std::string program = d.mkdir("prog") + "/";
        if (c.overrideText) d.write("prog/avp.ovr", c.overrideText);
        const std::string config = d.file("config/yowlpad/avp.ovr");
        if (c.configText) d.write("config/yowlpad/avp.ovr", c.configText);
        SpyRegistry reg(c.store);

        const Discovery got = discover(program, reg, config, {});
        EXPECT_EQ(got.source, c.source) << c.name;
        EXPECT_EQ(got.directory, c.directory) << c.name;
        EXPECT_EQ(got.fastFileFolder, c.fastFileFolder) << c.name;
        EXPECT_EQ(got.registryMissing, c.registryMissing) << c.name;
        EXPECT_EQ(reg.reads > 0, c.registryRead) << c.name;
    }
}

// A game on a file system that tells case apart may spell its fast-file folder and catalogue in
// any case. Every route to the game directory names the folder as it is on the disk, and the
// catalogue is found in it.
TEST(Discovery, FastFileFolderFoundInAnyCase) {
    enum class Route { Override, Registry, ConfigFile, Dialog };
    struct Case { Route route; const char* folder; const char* catalogue; };
    std::vector<Case> cases;
    const char* catalogues[] = {"FFINFO.TXT", "ffinfo.txt", "FfInfo.Txt"};
    int k = 0;
    for (const Route route : {Route::Override, Route::Registry, Route::ConfigFile, Route::Dialog})
        for (const char* folder : {"fastfile", "FASTFILE", "FastFile"}) cases.push_back({route, folder, catalogues[k++ % 3]});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + c.catalogue + " route " + std::to_string(int(c.route)));
        TempDir d;
        const std::string game = d.mkdir("avp");
        d.write(std::string("avp/") + c.folder + "/" + c.catalogue, "SOUND\\ENV\\COLONY;colony.ffl\r\n");
        const std::string program = d.mkdir("prog") + "/";
        const std::string config = d.file("config/yowlpad/avp.ovr");
        // Only the Registry route gets the game key. The other routes use an empty store, so
        // discovery must fall through to the file being tested.
        SpyRegistry reg(c.route == Route::Registry ? gameKeyWith("\"Install Path\"=\"" + game + "\"\n") : "");
        if (c.route == Route::Override) d.write("prog/avp.ovr", game + "\r\n");
        if (c.route == Route::ConfigFile) d.write("config/yowlpad/avp.ovr", game + "/\n");

        // A directory picked in the dialog skips discover and goes straight to
        // fastFileFolderOfSeparated, which expects a trailing separator.
        const std::string folder = c.route == Route::Dialog ? fastFileFolderOfSeparated(withTrailingSeparator(game))
                                                            : discover(program, reg, config, {}).fastFileFolder;
        // The folder must carry the case it has on disk, not a lower-case form.
        EXPECT_EQ(folder, game + "/" + c.folder);
        const auto catalogue = readCatalogue(folder);
        ASSERT_TRUE(catalogue.has_value());
        EXPECT_EQ(catalogue->file, game + "/" + c.folder + "/" + c.catalogue);
        ASSERT_EQ(catalogue->count, 1);
        EXPECT_EQ(catalogue->fflup[0].filename, "colony.ffl");
    }
}

TEST(Discovery, FastFileFolderKeepsItsLiteralNameWhenNoFolderIsThere) {
    TempDir d;
    const std::string empty = d.mkdir("empty");
    const std::string withFile = d.mkdir("file");
    d.write("file/FASTFILE", "not a folder");
    for (const std::string& game : {empty, withFile, d.file("missing")}) {
        // With no folder to match, including a file named FASTFILE, the lower-case name is
        // appended as written.
        EXPECT_EQ(fastFileFolderOf(game), game + "/fastfile");
        EXPECT_EQ(fastFileFolderOfSeparated(game + "/"), game + "/fastfile");
    }
}

TEST(Discovery, ConfigFileLivesInTheConfigFolder) {
    {
        EnvGuard xdg("XDG_CONFIG_HOME", "/xdg/conf");
        EnvGuard home("HOME", "/home/someone");
        EXPECT_EQ(configFilePath(), "/xdg/conf/yowlpad/avp.ovr");
    }
    // An empty XDG_CONFIG_HOME is treated as unset, and the path falls back to HOME/.config.
    for (const char* unsetOrEmpty : {static_cast<const char*>(nullptr), ""}) {
        EnvGuard xdg("XDG_CONFIG_HOME", unsetOrEmpty);
        EnvGuard home("HOME", "/home/someone");
        EXPECT_EQ(configFilePath(), "/home/someone/.config/yowlpad/avp.ovr");
    }
}

TEST(Discovery, ConfigFileWrittenWithSeparatorReadsBackAndIsDeleted) {
    TempDir d;
    const std::string config = d.file("fresh/yowlpad/avp.ovr");  // its folder does not exist yet
    // The missing parent folders are created, and the file holds the path followed by a single LF.
    writeConfigFile(config, withTrailingSeparator("/games/my avp"));
    EXPECT_EQ(d.read("fresh/yowlpad/avp.ovr"), "/games/my avp/\n");
    // The dialog's choice replaces the file as a whole.
    writeConfigFile(config, withTrailingSeparator("/games/avp2/"));
    EXPECT_EQ(d.read("fresh/yowlpad/avp.ovr"), "/games/avp2/\n");

    SpyRegistry none;
    const Discovery got = discover(d.mkdir("prog") + "/", none, config, {});
    EXPECT_EQ(got.source, Source::ConfigFile);
    EXPECT_EQ(got.fastFileFolder, "/games/avp2/fastfile");

    // Deleting returns true when a file was removed and false when none was there.
    EXPECT_TRUE(deleteConfigFile(config));
    EXPECT_FALSE(files::exists(config));
    EXPECT_FALSE(deleteConfigFile(config));
}

TEST(Discovery, ConfigFileFailuresKeepTheOldFile) {
    TempDir d;
    // A file where the config folder should be: the folder cannot be made.
    d.write("blocked", "x");
    EXPECT_THROW(writeConfigFile(d.file("blocked/yowlpad/avp.ovr"), "/games/avp/"), IoError);

    const std::string config = d.write("yowlpad/avp.ovr", "/games/old/\n");
    // faults::failStep makes the numbered step of the write fail. Afterwards the old content must
    // remain, and the folder must hold one entry, so no partial or temporary file is left.
    for (int step = 1; step <= 3; ++step) {
        faults::failStep(step);
        EXPECT_THROW(writeConfigFile(config, "/games/new/"), IoError) << "step " << step;
        faults::disarm();
        EXPECT_EQ(d.read("yowlpad/avp.ovr"), "/games/old/\n") << "step " << step;
        EXPECT_EQ(files::listDir(d.file("yowlpad")).size(), 1u) << "step " << step;
    }
    // A failed delete throws and leaves the file in place.
    faults::failStep(1);
    EXPECT_THROW(deleteConfigFile(config), IoError);
    faults::disarm();
    EXPECT_TRUE(files::exists(config));
}

TEST(Discovery, SeparatorAndGameProgram) {
    const struct { const char* in; const char* out; } separators[] = {
        {"/games/avp", "/games/avp/"}, {"/games/avp/", "/games/avp/"}, {"/games/avp//", "/games/avp/"}, {"/", "/"},
    };
    for (const auto& s : separators) EXPECT_EQ(withTrailingSeparator(s.in), s.out) << s.in;

    TempDir d;
    d.write("lower/avp.exe", "MZ");
    d.write("upper/AVP.EXE", "MZ");
    d.write("none/avp.exe.bak", "MZ");
    d.mkdir("folder/avp.exe");
    // The executable name matches in any case. A near-name, a folder with that name and a missing
    // directory all give nullopt.
    EXPECT_EQ(findGameExe(d.file("lower")), d.file("lower/avp.exe"));
    EXPECT_EQ(findGameExe(d.file("upper")), d.file("upper/AVP.EXE"));
    EXPECT_EQ(findGameExe(d.file("none")), std::nullopt);
    EXPECT_EQ(findGameExe(d.file("folder")), std::nullopt);
    EXPECT_EQ(findGameExe(d.file("missing")), std::nullopt);
}
