/*
 * Tests reading and writing the FFINFO.TXT catalogue in a temporary folder. readCatalogue splits
 * each line at its first ';' and fills FflUp records, in file order, from lines that start with
 * "sound" in any letter case. It sizes its arrays to every line of the file. WriteCatalogueLine
 * appends a line or replaces one and rewrites every line end as CR LF, or refuses and leaves the
 * file untouched. resolveCatalogueFile maps a catalogue file name to a path that must stay inside
 * the fast-file folder.
 */
#include "fastfile/catalogue.hpp"
#include "platform/files.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

using namespace yp;
using yp::test::TempDir;

namespace {

struct ReadCase {
    const char* what;
    std::string text;
    std::vector<FflUp> filled;   // the records the sound lines fill, in order
    std::size_t lineCount;       // size of the fflup array: every line of the file
};

// With the ';' these make a line of 120 + 6 + 1 + 270 + 4 = 401 characters, so the case checks
// that a line this long is still split and kept whole.
const std::string kLongPath = "sound\\" + std::string(120, 'p');
const std::string kLongName = std::string(270, 'n') + ".ffl";

} // namespace

TEST(Catalogue, ReadsSoundLinesFirstAndSizesToAllLines) {
    // Line counts, traced: the first case ends each line with CR LF, giving three lines, the last
    // one empty. In the mixed case a lone LF, a lone CR and CR LF each end one line, and the
    // unterminated tail is a fourth line. LF followed by CR is two line ends with an empty line
    // between them, giving three.
    const std::vector<ReadCase> cases = {
        {"graphics, sound and blank lines",
         "graphics\\Hud;HUD.FFL\r\nsound\\Env\\MyLevel;MyLevel.ffl\r\n\r\n",
         {{"sound\\Env\\MyLevel", "MyLevel.ffl"}}, 3},
        {"upper and mixed case keep their own case",
         "SOUND\\A;a.ffl\r\nSound\\B;b.ffl\r\nsounD\\C;c.ffl\r\nsoun;x\r\n",
         {{"SOUND\\A", "a.ffl"}, {"Sound\\B", "b.ffl"}, {"sounD\\C", "c.ffl"}}, 4},
        {"';' inside the file name stays in the file name",
         "sound\\X;odd;name.ffl\r\n",
         {{"sound\\X", "odd;name.ffl"}}, 1},
        {"no ';' gives the whole line in both fields",
         "sound\\Lonely\r\n",
         {{"sound\\Lonely", "sound\\Lonely"}}, 1},
        {"long lines are still sound lines",
         kLongPath + ";" + kLongName + "\r\n",
         {{kLongPath, kLongName}}, 1},
        {"LF, CR and CR LF line ends; no final line end",
         "graphics\\A;a\nsound\\B;b.ffl\rsound\\C;c.ffl\r\nsound\\D;d.ffl",
         {{"sound\\B", "b.ffl"}, {"sound\\C", "c.ffl"}, {"sound\\D", "d.ffl"}}, 4},
        {"LF CR is two line ends",
         "sound\\A;a\n\rsound\\B;b",
         {{"sound\\A", "a"}, {"sound\\B", "b"}}, 3},
        {"empty file", "", {}, 0},
    };
    for (const auto& c : cases) {
        TempDir d;
        d.write("FFINFO.TXT", c.text);
        const auto cat = readCatalogue(d.path());
        ASSERT_TRUE(cat) << c.what;
        EXPECT_EQ(cat->fflup.size(), c.lineCount) << c.what;
        EXPECT_EQ(cat->lines.size(), c.lineCount) << c.what;
        // count is how many sound records were filled, while fflup and lines hold one slot per
        // line.
        EXPECT_EQ(cat->count, int(c.filled.size())) << c.what;
        for (std::size_t i = 0; i < cat->fflup.size(); ++i) {
            // Every slot past the sound records must still equal a default FflUp.
            const FflUp expected = i < c.filled.size() ? c.filled[i] : FflUp{};
            EXPECT_EQ(cat->fflup[i], expected) << c.what << ", record " << i;
        }
    }
}

TEST(Catalogue, FoundInAnyCaseAndMissingIsAValue) {
    TempDir d;
    // An empty folder is no error: reading gives an empty result and writing reports Missing
    // without creating the file.
    EXPECT_FALSE(readCatalogue(d.path()));
    EXPECT_EQ(WriteCatalogueLine(d.path(), "sound\\A", "a.ffl", -1), CatalogueWrite::Missing);
    EXPECT_TRUE(files::listDir(d.path()).empty()) << "a missing catalogue must not be created";

    d.write("ffinfo.txt", "sound\\A;a.ffl\r\n");
    const auto cat = readCatalogue(d.path());
    ASSERT_TRUE(cat);
    // The lower-case name is found, and file holds the name as it is spelled on disk.
    EXPECT_EQ(cat->file, d.file("ffinfo.txt"));
    EXPECT_EQ(cat->count, 1);
}

TEST(Catalogue, WriteAppendsOrReplacesWithCrLf) {
    const std::string original = "graphics\\Hud;HUD.FFL\nsound\\A;a.ffl\rsound\\B;b.ffl\r\nsound\\C;c.ffl";
    struct Case {
        int index;
        std::string expected;
    };
    // -1 appends after the last line, and 0 to 3 replace that line. The last line had no line end
    // before the write and gets CR LF after it.
    const std::vector<Case> cases = {
        {-1, "graphics\\Hud;HUD.FFL\r\nsound\\A;a.ffl\r\nsound\\B;b.ffl\r\nsound\\C;c.ffl\r\n"
             "sound\\Env\\MyLevel;MyLevel.ffl\r\n"},
        {2, "graphics\\Hud;HUD.FFL\r\nsound\\A;a.ffl\r\nsound\\Env\\MyLevel;MyLevel.ffl\r\nsound\\C;c.ffl\r\n"},
        {0, "sound\\Env\\MyLevel;MyLevel.ffl\r\nsound\\A;a.ffl\r\nsound\\B;b.ffl\r\nsound\\C;c.ffl\r\n"},
        {3, "graphics\\Hud;HUD.FFL\r\nsound\\A;a.ffl\r\nsound\\B;b.ffl\r\nsound\\Env\\MyLevel;MyLevel.ffl\r\n"},
    };
    for (const auto& c : cases) {
        TempDir d;
        d.write("FFINFO.TXT", original);
        EXPECT_EQ(WriteCatalogueLine(d.path(), "sound\\Env\\MyLevel", "MyLevel.ffl", c.index),
                  CatalogueWrite::Written) << c.index;
        EXPECT_EQ(d.read("FFINFO.TXT"), c.expected) << c.index;
        EXPECT_EQ(files::listDir(d.path()).size(), 1u) << "temporary file left behind";
        // The new line is read back at once as a sound line.
        const auto cat = readCatalogue(d.path());
        ASSERT_TRUE(cat);
        bool listed = false;
        for (int i = 0; i < cat->count; ++i)
            listed |= cat->fflup[std::size_t(i)] == FflUp{"sound\\Env\\MyLevel", "MyLevel.ffl"};
        EXPECT_TRUE(listed) << c.index;
    }
}

TEST(Catalogue, RefusedWritesLeaveTheFileAlone) {
    const std::string original = "sound\\A;a.ffl\r\nsound\\B;b.ffl\r\n";
    struct Case {
        const char* what;
        std::string path;
        std::string filename;
        int index;
        CatalogueWrite result;
    };
    // With two lines, 2 is one past the last index, and -2 is neither -1 nor a line. A CR or LF in
    // either field would split the written line into two records.
    const std::vector<Case> cases = {
        {"index past the last line", "sound\\X", "x.ffl", 2, CatalogueWrite::BadIndex},
        {"negative index other than -1", "sound\\X", "x.ffl", -2, CatalogueWrite::BadIndex},
        {"line break in the path", "sound\\X\r\nsound\\Y", "x.ffl", -1, CatalogueWrite::BadText},
        {"line break in the file name", "sound\\X", "x.ffl\nsound\\Y;y.ffl", 0, CatalogueWrite::BadText},
    };
    for (const auto& c : cases) {
        TempDir d;
        d.write("FFINFO.TXT", original);
        EXPECT_EQ(WriteCatalogueLine(d.path(), c.path, c.filename, c.index), c.result) << c.what;
        EXPECT_EQ(d.read("FFINFO.TXT"), original) << c.what;
    }
}

TEST(Catalogue, FailedWriteKeepsTheOldCatalogue) {
    TempDir d;
    const std::string original = "sound\\A;a.ffl\r\n";
    d.write("FFINFO.TXT", original);
    // Each of the four write steps is made to fail in turn. The write must throw IoError, keep the
    // old text and leave no temporary file.
    for (int step = 1; step <= 4; ++step) {
        faults::failStep(step);
        EXPECT_THROW(WriteCatalogueLine(d.path(), "sound\\B", "b.ffl", -1), IoError) << step;
        faults::disarm();
        EXPECT_EQ(d.read("FFINFO.TXT"), original) << step;
        EXPECT_EQ(files::listDir(d.path()).size(), 1u) << step;
    }
}

TEST(Catalogue, ResolvesFileNamesInsideTheFastFileFolderOnly) {
    TempDir d;
    const std::string ff = d.mkdir("fastfile");
    d.write("fastfile/MyLevel.FFL", "x");
    d.write("fastfile/Sub/Deep.ffl", "x");
    d.write("secret.ffl", "x");
    struct Case {
        const char* filename;
        std::optional<std::string> expected;
    };
    // Parts may be split by backslash or slash and match on disk in any case, so sub\deep.FFL
    // finds Sub/Deep.ffl. A name not on disk resolves as written. A .. that leaves the folder, a
    // leading separator, a drive letter, an empty name or a lone backslash gives no path.
    const std::vector<Case> cases = {
        {"MyLevel.ffl", ff + "/MyLevel.FFL"},
        {"sub\\deep.FFL", ff + "/Sub/Deep.ffl"},
        {"sub/deep.ffl", ff + "/Sub/Deep.ffl"},
        {".\\MyLevel.ffl", ff + "/MyLevel.FFL"},
        {"New.ffl", ff + "/New.ffl"},
        {"..\\secret.ffl", std::nullopt},
        {"sub\\..\\..\\secret.ffl", std::nullopt},
        {"../secret.ffl", std::nullopt},
        {"..", std::nullopt},
        {"\\etc\\passwd", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"C:\\Games\\AVP\\x.ffl", std::nullopt},
        {"c:x.ffl", std::nullopt},
        {"", std::nullopt},
        {"\\", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveCatalogueFile(ff, c.filename), c.expected) << c.filename;
}
