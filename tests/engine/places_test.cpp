#include "game/places.hpp"
#include "skin/skinfile.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace yp;
using yp::test::TempDir;

namespace {

using Environment = std::map<std::string, std::string>;

EnvironmentLookup lookup(const Environment& env) {
    return [env](const char* name) -> std::optional<std::string> {
        const auto it = env.find(name);
        if (it == env.end()) return std::nullopt;
        return it->second;
    };
}

} // namespace

// Which layout counts as an install, and which folders each layout gets.
TEST(Places, BuildTreeKeepsEverythingBesideTheProgramAndAnInstallUsesTheUsersFolders) {
    struct Case {
        const char* what;
        std::vector<std::string> files;  // below the temporary root; a trailing '/' makes a folder
        const char* executable;
        Environment env;
        bool installed;
        std::string data, config;           // relative to the root; ignored for a build tree
        std::vector<std::string> reads;     // relative to the root
    };
    const Case cases[] = {
        {"build tree: files staged beside the program", {"build/skins/", "build/snd/", "build/yowlpad.html"},
         "build/yowlpad", {{"HOME", "/h"}}, false, "build/", "build/", {"build/"}},
        {"a build folder named bin with share/yowlpad beside it but its own staged skins",
         {"p/bin/skins/", "p/share/yowlpad/"}, "p/bin/yowlpad", {{"HOME", "/h"}}, false, "p/bin/", "p/bin/", {"p/bin/"}},
        {"staged help page beside the program, letter case differs", {"p/bin/YOWLPAD.HTML", "p/share/yowlpad/"},
         "p/bin/yowlpad", {{"HOME", "/h"}}, false, "p/bin/", "p/bin/", {"p/bin/"}},
        {"bin without share/yowlpad", {"p/bin/", "p/share/"}, "p/bin/yowlpad", {{"HOME", "/h"}}, false, "p/bin/",
         "p/bin/", {"p/bin/"}},
        {"share/yowlpad but the program is not in bin", {"p/tools/", "p/share/yowlpad/"}, "p/tools/yowlpad",
         {{"HOME", "/h"}}, false, "p/tools/", "p/tools/", {"p/tools/"}},
        {"installed, XDG variables set", {"p/bin/", "p/share/yowlpad/"}, "p/bin/yowlpad",
         {{"HOME", "/h"}, {"XDG_DATA_HOME", "@/d"}, {"XDG_CONFIG_HOME", "@/c"}}, true, "d/yowlpad/", "c/yowlpad/",
         {"d/yowlpad/", "p/share/yowlpad/"}},
        {"installed, XDG variables unset: the defaults below HOME", {"p/bin/", "p/share/yowlpad/"}, "p/bin/yowlpad",
         {{"HOME", "@/home"}}, true, "home/.local/share/yowlpad/", "home/.config/yowlpad/",
         {"home/.local/share/yowlpad/", "p/share/yowlpad/"}},
        {"installed, XDG variables empty or relative count as unset", {"p/bin/", "p/share/yowlpad/"}, "p/bin/yowlpad",
         {{"HOME", "@/home"}, {"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", "relative/c"}}, true,
         "home/.local/share/yowlpad/", "home/.config/yowlpad/", {"home/.local/share/yowlpad/", "p/share/yowlpad/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir root;
        for (const std::string& f : c.files) {
            if (f.back() == '/') root.mkdir(f.substr(0, f.size() - 1));
            else root.write(f, "x");
        }
        Environment env = c.env;
        for (auto& [name, value] : env)
            if (!value.empty() && value[0] == '@') value = root.path() + value.substr(1);
        const Places places = decidePlaces(root.file(c.executable), lookup(env));
        const std::string programFolder = root.file(c.executable).substr(0, root.file(c.executable).rfind('/') + 1);
        EXPECT_EQ(places.installed, c.installed);
        EXPECT_EQ(places.programFolder, programFolder);
        EXPECT_EQ(places.dataFolder, root.file(c.data));
        EXPECT_EQ(places.configFolder, root.file(c.config));
        std::vector<std::string> reads;
        for (const std::string& r : c.reads) reads.push_back(root.file(r));
        EXPECT_EQ(places.readFolders, reads);
    }
}

// A file the user has in their data folder wins over the shipped one; a file found nowhere is
// named in the first read folder; currentskin.cfg is read from the config folder before the data.
TEST(Places, LookupsPreferTheUsersFolders) {
    TempDir root;
    root.mkdir("p/bin");
    root.write("p/share/yowlpad/yowlpad.html", "shipped");
    root.write("p/share/yowlpad/snd/scream.wav", "shipped");
    root.write("p/share/yowlpad/currentskin.cfg", "default\r\n");
    root.write("d/yowlpad/Yowlpad.html", "user's");
    const Places places = decidePlaces(root.file("p/bin/yowlpad"),
                                       lookup({{"XDG_DATA_HOME", root.file("d")}, {"XDG_CONFIG_HOME", root.file("c")}}));
    ASSERT_TRUE(places.installed);
    EXPECT_EQ(places.find("yowlpad.html"), root.file("d/yowlpad/Yowlpad.html"));
    EXPECT_EQ(places.folderWith("snd"), root.file("p/share/yowlpad/"));
    EXPECT_EQ(places.find("zodor.html"), root.file("d/yowlpad/zodor.html"));
    EXPECT_EQ(places.currentSkinFolders(),
              (std::vector<std::string>{root.file("c/yowlpad/"), root.file("d/yowlpad/"), root.file("p/share/yowlpad/")}));

    // The shipped choice until the user makes one; theirs, written to the config folder, after.
    EXPECT_EQ(readCurrentSkin(places.currentSkinFolders()), "default");
    writeCurrentSkin(places.configFolder, "Metal");
    EXPECT_EQ(root.read("c/yowlpad/currentskin.cfg"), "Metal\r\n");
    EXPECT_EQ(readCurrentSkin(places.currentSkinFolders()), "Metal");
    EXPECT_EQ(root.read("p/share/yowlpad/currentskin.cfg"), "default\r\n");
}

// Skins from the user's data folder and the shipped ones make one list; the user's copy of a
// skin is the one loaded.
TEST(Places, SkinsComeFromEveryDataFolderTheUsersFirst) {
    TempDir root;
    for (const char* skin : {"user/skins/Metal/", "user/skins/Mine/", "shared/skins/metal/", "shared/skins/default/",
                             "shared/skins/.hidden/"})
        root.mkdir(std::string(skin).substr(0, std::string(skin).size() - 1));
    root.write("user/skins/Mine/skin.cfg", "x");
    const std::vector<std::string> folders{root.file("user/"), root.file("shared/")};
    EXPECT_EQ(listSkinFolders(folders), (std::vector<std::string>{"default", "Metal", "Mine"}));
    EXPECT_EQ(findSkinFolder(folders, "METAL"), root.file("user/skins/Metal"));
    EXPECT_EQ(findSkinFolder(folders, "default"), root.file("shared/skins/default"));
    EXPECT_EQ(findSkinFolder(folders, "none"), std::nullopt);

    // At start-up the skin named in currentskin.cfg is loaded from whichever folder has it.
    root.write("config/currentskin.cfg", "Mine\r\n");
    std::vector<std::string> loaded;
    const SkinState state = ApplyStartupSkin({root.file("config/")}, folders,
                                             [&](const std::string& folder) { loaded.push_back(folder); }, [] {});
    EXPECT_EQ(state.CurrentSkinName, "Mine");
    EXPECT_EQ(loaded, (std::vector<std::string>{root.file("user/skins/Mine")}));
}
