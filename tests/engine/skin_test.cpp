/*
 * Tests the skin file support: splitting skin.cfg text into value lines, loading a skin folder by
 * handing each picture's file to a callback, writing the default skin, choosing the skin at
 * startup from currentskin.cfg, and listing skin folders. A value line is any line whose first two
 * characters are not "//"; after the first five values, each value names the file of the next
 * picture of kSkinPictures, so a line's position among the values, not its text, decides which
 * picture it feeds. Tests build folders in a TempDir and record the callbacks' calls to check
 * which picture index got which file, in what order, and where a load stops.
 */
#include "skin/skinfile.hpp"
#include "info/weblinks.hpp"
#include "platform/files.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace yp;
using yp::test::TempDir;

namespace {

using Loads = std::vector<std::pair<std::size_t, std::string>>;  // picture, file name

// Runs loadSkinFolder and records which picture got which file.
Loads loadSkin(const std::string& folder) {
    // Keeps only the file name, so expectations do not depend on the temporary folder's path.
    Loads loads;
    loadSkinFolder(folder, [&](std::size_t picture, const std::string& file) {
        loads.emplace_back(picture, files::fileName(file));
    });
    return loads;
}

// The 28 values of a skin, one per picture after the five descriptions.
std::vector<std::string> skinValues() {
    // The "m_" prefix makes every picture file differ from the default names, so a picture taken
    // from the defaults rather than from the values would show up in a comparison.
    std::vector<std::string> v = {"Metal", "Someone", "someone@mail.example", "www.metal.example", "Shiny"};
    for (const SkinPicture& p : kSkinPictures) v.push_back(std::string("m_") + p.storedName);
    return v;
}

// Every line gets the ending, the last one included.
std::string join(const std::vector<std::string>& lines, const std::string& ending) {
    std::string s;
    for (const auto& l : lines) s += l + ending;
    return s;
}

// A skin folder with every picture file of skinValues() present.
std::string writeSkinFolder(const TempDir& d, const std::string& name, const std::string& skinCfg) {
    // Writes each picture file named by skinValues() with content "BM", then the given skin.cfg,
    // and returns the folder path.
    const std::string folder = d.mkdir("skins/" + name);
    for (const SkinPicture& p : kSkinPictures) d.write("skins/" + name + "/m_" + p.storedName, "BM");
    d.write("skins/" + name + "/skin.cfg", skinCfg);
    return folder;
}

Loads allPictures() {
    Loads loads;
    // What a full load yields: picture i gets "m_" plus its storedName, in index order.
    for (std::size_t i = 0; i < kSkinPictureCount; ++i) loads.emplace_back(i, std::string("m_") + kSkinPictures[i].storedName);
    return loads;
}

} // namespace

TEST(SkinFile, ValueLinesAndComments) {
    struct Case { const char* what; std::string text; std::vector<std::string> values; };
    // CR, LF and CR LF each end a line; in "a\r\r\nb\r\n" the first CR ends "a" and the CR LF then
    // ends an empty line, while a final line ending adds no empty value after it.
    const Case cases[] = {
        {"every line ending", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"CR CR LF is an empty line between", "a\r\r\nb\r\n", {"a", "", "b"}},
        {"empty file", "", {}},
        {"empty lines are values", "\r\n\n", {"", ""}},
        {"comments: first two characters slashes", "//x\r\n//\r\n///\r\nv\r\n", {"v"}},
        {"a space before the slashes makes a value", " //x\r\nv", {" //x", "v"}},
        {"a single slash makes a value", "/x\r\n/\r\nv", {"/x", "/", "v"}},
        {"nothing is trimmed", "  BG.Bmp \t\r\n", {"  BG.Bmp \t"}},
    };
    for (const Case& c : cases) EXPECT_EQ(skinValuesFromText(c.text), c.values) << c.what;

    TempDir d;
    // ReadSkinValues applies the same rules to a file and throws IoError when the file cannot be
    // read.
    EXPECT_EQ(ReadSkinValues(d.write("skin.cfg", "//c\r\nOne\rTwo")), (std::vector<std::string>{"One", "Two"}));
    EXPECT_THROW(ReadSkinValues(d.file("none.cfg")), IoError);
}

TEST(SkinFile, CommentsMovedDeletedOrValuesAddedLoadTheSamePictures) {
    const auto values = skinValues();
    // Puts a comment line before every value, so only value positions, not line numbers, can
    // decide the pictures.
    std::vector<std::string> commented;
    for (const auto& v : values) {
        commented.push_back("// about " + v);
        commented.push_back(v);
    }
    std::vector<std::string> withExtra = values;
    withExtra.push_back("m_bg.bmp");  // line 28 names an existing file and still changes nothing
    withExtra.push_back("m_Helpunpressed.bmp");

    struct Case { const char* what; std::string cfg; };
    const Case cases[] = {
        {"no comments, CR LF", join(values, "\r\n")},
        {"a comment before every value, LF", join(commented, "\n")},
        {"comments at the end, CR, last line unended", join(values, "\r") + "//end\r//"},
        {"value lines after the 28th", join(withExtra, "\r\n")},
    };
    for (const Case& c : cases) {
        TempDir d;
        EXPECT_EQ(loadSkin(writeSkinFolder(d, "Metal", c.cfg)), allPictures()) << c.what;
    }
}

TEST(SkinFile, ValueLineThatLooksLikeACommentShiftsLaterPictures) {
    for (const std::string odd : {" // note", "/note"}) {
        auto values = skinValues();
        // Inserted at index 5, straight after the five descriptions, where the background's line
        // would be.
        values.insert(values.begin() + 5, odd);  // before the background
        TempDir d;
        const Loads loads = loadSkin(writeSkinFolder(d, "Metal", join(values, "\r\n")));
        // The background's line now names nothing; every picture after takes its neighbour's file.
        Loads expected;
        // Picture 0 now gets the odd line, which names no file and is skipped; picture i gets
        // picture i-1's file, and the last picture's file is never named.
        for (std::size_t i = 1; i < kSkinPictureCount; ++i) expected.emplace_back(i, std::string("m_") + kSkinPictures[i - 1].storedName);
        EXPECT_EQ(loads, expected) << odd;
    }
}

TEST(SkinFile, MissingFilesAreSkippedAndNamesMatchInAnyCase) {
    TempDir d;
    const std::string folder = d.mkdir("skins/Part");
    // The default text names the default pictures, but only two exist here; names match regardless
    // of case, and picture 12 is Exitunpressed (background 0, four import/export, four patch
    // buttons, then Openpressed, Openunpressed, Exitpressed).
    d.write("skins/Part/skin.cfg", defaultSkinFileText());
    d.write("skins/Part/bg.bmp", "BM");             // named "BG.Bmp" in the skin file
    d.write("skins/Part/EXITUNPRESSED.BMP", "BM");  // named "Exitunpressed.bmp"
    // A directory carrying a picture's name does not count as that picture.
    d.mkdir("skins/Part/Helpunpressed.bmp");        // a folder is no picture file
    EXPECT_EQ(loadSkin(folder), (Loads{{0, "bg.bmp"}, {12, "EXITUNPRESSED.BMP"}}));
}

TEST(SkinFile, LoadStopsAtMissingSkinFileMissingValueOrBadPicture) {
    TempDir d;
    // No skin.cfg: an I/O error before any picture changes.
    const std::string empty = d.mkdir("skins/Empty");
    d.write("skins/Empty/bg.bmp", "BM");
    Loads loads;
    // Without skin.cfg, loadSkinFolder throws IoError before calling the callback even once.
    EXPECT_THROW(loadSkinFolder(empty, [&](std::size_t i, const std::string& f) { loads.emplace_back(i, f); }), IoError);
    EXPECT_TRUE(loads.empty());

    // 27 value lines: every picture up to the last one loads, then the missing line is reported.
    auto values = skinValues();
    // Drops the last value so the final picture has no line.
    values.pop_back();
    const std::string shortSkin = writeSkinFolder(d, "Short", join(values, "\r\n"));
    loads.clear();
    try {
        loadSkinFolder(shortSkin, [&](std::size_t i, const std::string& f) { loads.emplace_back(i, files::fileName(f)); });
        FAIL() << "a skin file with 27 value lines loaded whole";
    } catch (const FormatError& e) {
        // The FormatError must name the picture left without a value; "helpun" is looked for
        // anywhere in the message.
        EXPECT_NE(std::string(e.what()).find("helpun"), std::string::npos) << e.what();
    }
    Loads expected = allPictures();
    expected.pop_back();
    EXPECT_EQ(loads, expected);

    // A picture that cannot be decoded stops the walk there; the ones before it stay loaded.
    const std::string full = writeSkinFolder(d, "Bad", join(skinValues(), "\r\n"));
    loads.clear();
    EXPECT_THROW(loadSkinFolder(full, [&](std::size_t i, const std::string& f) {
        // An exception thrown by the callback leaves loadSkinFolder unchanged, so pictures 0 to 2
        // stay recorded and nothing after 3 is tried.
        if (i == 3) throw std::runtime_error("not a bitmap");
        loads.emplace_back(i, files::fileName(f));
    }), std::runtime_error);
    const Loads all = allPictures();
    EXPECT_EQ(loads, (Loads{all.begin(), all.begin() + 3}));
}

TEST(SkinFile, DefaultSkinFileIsExact) {
    // The two separator lines around "The IMPORTANT Files bit" are 68 slashes each.
    const std::string slashes(68, '/');
    const std::string expected =
        "// Zentrova Yowlpad Skin File\r\n"
        "//\r\n"
        "// Only Edit This If you wish to change the filenames (Not Needed)\r\n"
        "//\r\n"
        "// Make A New SUBDIR in the Yowlpad\\SKINS dir and place you files here\r\n"
        "// E.g. C:\\Program Files\\Zentrova\\Yowlpad\\Skins\\MyKewlSkin\r\n"
        "//\r\n"
        "//\r\n"
        "//Skin Name\r\n"
        "Default\r\n"
        "//\r\n"
        "//Creator\r\n"
        "MyName\r\n"
        "//\r\n"
        "//Email\r\n"
        "MyName@example.com\r\n"
        "//\r\n"
        "//Hompage\r\n" +
        std::string(MakerWebSite) + "\r\n"
        "//\r\n"
        "//Description SHORT!!\r\n"
        "The Default Skin\r\n"
        "//\r\n" +
        slashes + "\r\n"
        "// The IMPORTANT Files bit\r\n" +
        slashes + "\r\n"
        "// Background\r\n"
        "BG.Bmp\r\n"
        "// ********************* Import Export Buttons\r\n"
        "Imppressed.bmp\r\nImpunpressed.bmp\r\nExppressed.bmp\r\nExpunpressed.bmp\r\n"
        "// ********************* Patch Buttons, Create and Install\r\n"
        "Createpressed.bmp\r\nCreateunpressed.bmp\r\nInstpressed.bmp\r\nInstunpressed.bmp\r\n"
        "// ********************* Exit and OPEN buttons\r\n"
        "Openpressed.bmp\r\nOpenunpressed.bmp\r\nExitpressed.bmp\r\nExitunpressed.bmp\r\n"
        "// ********************* Menu Buttons\r\n"
        "Filepressed.bmp\r\nFileunpressed.bmp\r\nActionpressed.bmp\r\nActionunpressed.bmp\r\n"
        "Viewpressed.bmp\r\nViewunpressed.bmp\r\nOptionspressed.bmp\r\nOptionsunpressed.bmp\r\n"
        "Helppressed.bmp\r\nHelpunpressed.bmp\r\n"
        "//\r\n"
        "////////END SKINFILE\r\n";
    // Byte-for-byte comparison, CR LF endings included, with MakerWebSite as the homepage value.
    EXPECT_EQ(defaultSkinFileText(), expected);
}

TEST(SkinFile, WriteDefaultSkinFillsOnlyWhatIsMissing) {
    TempDir d;  // no "skins" folder yet: it is created
    std::vector<std::string> saved;
    // Each saved file gets "BM" plus its picture's control, so its content shows which picture it
    // belongs to.
    auto save = [&](std::size_t i, const std::string& file) {
        saved.push_back(files::fileName(file));
        files::atomicWrite(file, std::string("BM") + kSkinPictures[i].control);
    };

    // The first run creates skins/default, saves every picture in kSkinPictures order and writes
    // the default skin.cfg.
    WriteDefaultSkin(d.path(), save);
    std::vector<std::string> expected;
    for (const SkinPicture& p : kSkinPictures) expected.push_back(p.storedName);
    EXPECT_EQ(saved, expected);
    EXPECT_EQ(d.read("skins/default/skin.cfg"), defaultSkinFileText());
    // Openunpressed.bmp holds "BM" followed by its control, "openun".
    EXPECT_EQ(d.read("skins/default/Openunpressed.bmp"), "BMopenun");

    // The folder just written loads whole, the background "BG.Bmp" found as "bg.bmp".
    const Loads loads = loadSkin(d.path() + "/skins/default");
    ASSERT_EQ(loads.size(), kSkinPictureCount);
    EXPECT_EQ(loads[0], (std::pair<std::size_t, std::string>{0, "bg.bmp"}));

    // Second run: nothing is written, not even over a changed skin file.
    saved.clear();
    // An existing skin.cfg is left alone even when its text differs from the default.
    d.write("skins/default/skin.cfg", "mine");
    WriteDefaultSkin(d.path(), save);
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(d.read("skins/default/skin.cfg"), "mine");

    // A picture present under another letter case counts as present; a missing one is restored.
    files::removeFile(d.file("skins/default/bg.bmp"));
    d.write("skins/default/BG.BMP", "BMmine");
    files::removeFile(d.file("skins/default/Helppressed.bmp"));
    WriteDefaultSkin(d.path(), save);
    EXPECT_EQ(saved, (std::vector<std::string>{"Helppressed.bmp"}));
    EXPECT_EQ(d.read("skins/default/BG.BMP"), "BMmine");
}

TEST(SkinFile, StartupSkinFollowsCurrentSkinFile) {
    struct Case {
        const char* what;
        std::optional<std::string> currentSkinCfg;
        std::vector<std::string> calls;
        SkinState state;
    };
    // Only the exact lower-case "default" selects the built-in pictures and sets
    // StartedWithDefaultSkin; "Default" loads the skins/default folder like any other skin.
    // Whenever currentskin.cfg exists, the default folder is written afterwards, and only its
    // first line is used as the name, untrimmed.
    const Case cases[] = {
        {"absent: nothing at all", std::nullopt, {}, {"", false}},
        {"\"default\": built-in pictures, default folder written", "default\r\n", {"write default"}, {"default", true}},
        {"\"Default\" is an ordinary skin found in any case", "Default\r\nMetal\r\n",
         {"load skins/default", "write default"}, {"Default", false}},
        {"another skin, first line only", "Metal\r\nignored", {"load skins/Metal", "write default"}, {"Metal", false}},
        {"a folder without skin file is not loaded", "NoCfg\n", {"write default"}, {"NoCfg", false}},
        {"a name with no folder", "Gone", {"write default"}, {"Gone", false}},
        {"the name is not trimmed", " Metal", {"write default"}, {" Metal", false}},
    };
    for (const Case& c : cases) {
        TempDir d;
        d.write("skins/default/skin.cfg", defaultSkinFileText());
        d.write("skins/Metal/skin.cfg", defaultSkinFileText());
        d.mkdir("skins/NoCfg");
        if (c.currentSkinCfg) d.write("currentskin.cfg", *c.currentSkinCfg);
        std::vector<std::string> calls;
        // The base path is passed with a trailing slash; the load callback strips it to record the
        // folder relative to the base.
        const SkinState state = ApplyStartupSkin(
            d.path() + "/",
            [&](const std::string& folder) { calls.push_back("load " + folder.substr(d.path().size() + 1)); },
            [&] { calls.push_back("write default"); });
        EXPECT_EQ(calls, c.calls) << c.what;
        EXPECT_EQ(state.CurrentSkinName, c.state.CurrentSkinName) << c.what;
        EXPECT_EQ(state.StartedWithDefaultSkin, c.state.StartedWithDefaultSkin) << c.what;
    }
}

TEST(SkinFile, CurrentSkinFileIsOneLineWithCrLf) {
    TempDir d;
    // A missing currentskin.cfg gives nullopt, while an empty one gives an empty name.
    EXPECT_EQ(readCurrentSkin(d.path()), std::nullopt);
    writeCurrentSkin(d.path(), "Metal");
    EXPECT_EQ(d.read("currentskin.cfg"), "Metal\r\n");
    EXPECT_EQ(readCurrentSkin(d.path()), "Metal");
    writeCurrentSkin(d.path(), "default");
    EXPECT_EQ(d.read("currentskin.cfg"), "default\r\n");
    d.write("currentskin.cfg", "");
    EXPECT_EQ(readCurrentSkin(d.path()), "");
}

TEST(SkinFile, SkinFoldersAreListedWithoutRegardToCase) {
    TempDir d;
    EXPECT_TRUE(listSkinFolders(d.path()).empty());  // no "skins" folder yet
    // Only directories are listed, names starting with "." left out, ordered without regard to
    // case: "_under" (underscore sorts before letters when lower-cased) comes first, and "Metal"
    // and "metal" both appear.
    for (const char* folder : {"Metal", "default", "apple", "Zebra", "_under", ".hidden", "metal"}) d.mkdir(std::string("skins/") + folder);
    d.write("skins/Beta.bmp", "BM");  // a file is no skin
    EXPECT_EQ(listSkinFolders(d.path()), (std::vector<std::string>{"_under", "apple", "default", "Metal", "metal", "Zebra"}));

    // The "skins" folder itself is found in any case.
    TempDir e;
    // skinsFolder returns the folder as it is really spelled on disk, here "Skins".
    e.mkdir("Skins/Metal");
    EXPECT_EQ(listSkinFolders(e.path()), std::vector<std::string>{"Metal"});
    EXPECT_EQ(skinsFolder(e.path()), e.path() + "/Skins");
}
