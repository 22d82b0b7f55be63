/*
 * Tests the editor's in-memory fastfile document: adding WAV files as rows, removing rows, setting
 * the internal path, loading a fastfile, the title and unsaved mark, the save guards and the size
 * text. Most tests build inputs in a TempDir with wavBytes or rfflBytes. They then drive
 * EditorDocument through examineWav followed by addWavRow, loadIntoDocument, removeRow or
 * setInternalPath, and check rows, cells, flags and title. Written output from saveDocument or
 * WriteFastFile is read back with rffl::readFastFile to check what was stored.
 */
#include "editor/document.hpp"
#include "editor/loader.hpp"
#include "editor/saving.hpp"
#include "editor/sizetext.hpp"
#include "editor/writer.hpp"
#include "fastfile/rffl.hpp"
#include "platform/error.hpp"
#include "platform/files.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/tempdir.hpp"
#include "tests/support/thrown.hpp"

#include <gtest/gtest.h>

using namespace yp;
using yp::test::TempDir;
using yp::test::wavBytes;

namespace {

// A file whose canonical header fields say rate, channels and bits, `size` bytes long.
std::string headerOnly(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits, std::size_t size) {
    // Filled with 'x' so only the three header fields carry meaning; size must be at least 36 so
    // the field at offset 34 fits inside the string.
    std::string b(size, 'x');
    b.replace(22, 2, yp::test::le16(channels));
    b.replace(24, 4, yp::test::le32(rate));
    b.replace(34, 2, yp::test::le16(bits));
    return b;
}

// Runs the two-step add the document expects: examineWav first, then addWavRow; the decision's
// step is not checked, so callers pass only files that would be added outright, and a failed
// ASSERT here leaves only this helper, not the calling test.
void addWav(EditorDocument& doc, const std::string& path) {
    ASSERT_NO_THROW(doc.examineWav(path)) << path;
    doc.addWavRow(path);
}

} // namespace

// Each case uses a fresh TempDir and document, so the row is always at index 0; added file rows
// show bare numbers for rate and bits, unlike loaded entry rows, which add " Hz" and " bit".
TEST(EditorDocument, AddWavTakesHeaderFieldsAtFixedPlaces) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* rate;
        const char* channels;
        const char* bits;
        std::uint8_t channelcount;
        std::uint8_t samplebits;
    };
    const std::vector<Case> cases = {
        {"16-bit stereo at 22050", wavBytes(22050, 2, 16, 100), "22050", "2 Stereo", "16", 2, 16},
        {"24-bit mono at 96000", wavBytes(96000, 1, 24, 30), "96000", "1 Mono", "24", 1, 24},
        {"six channels keep their cell", wavBytes(48000, 6, 16, 12), "48000", "6 Channels", "16", 6, 16},
    };
    for (const auto& c : cases) {
        TempDir d;
        EditorDocument doc;
        // Set directly so the second cell can be checked against a known internal path without
        // going through setInternalPath.
        doc.fflpath = "sound\\Env\\Here";
        const std::string path = d.write("in/sound.wav", c.bytes);
        ASSERT_EQ(doc.examineWav(path).step, AddWavStep::Add) << c.what;
        doc.addWavRow(path);
        ASSERT_EQ(doc.rows.size(), 1u) << c.what;
        const auto& row = doc.rows[0];
        EXPECT_EQ(row.kind, RowKind::File);
        // Column order is name, internal path, rate, channels, bits, then the whole file size in
        // bytes.
        const std::vector<std::string> cells = {"sound.wav", "sound\\Env\\Here", c.rate, c.channels, c.bits,
                                                std::to_string(c.bytes.size())};
        for (int col = 0; col < 6; ++col) EXPECT_EQ(row.cell(col), cells[std::size_t(col)]) << c.what << " column " << col;
        // A file row's record holds the source path, the byte size in its third field and the
        // channel count and sample bits, with zeros in the second and last fields; a loaded entry
        // row fills those fields the other way round.
        const TListOfWavs expected{path, 0, std::int32_t(c.bytes.size()), c.channelcount, c.samplebits, 0};
        EXPECT_EQ(row.wav, expected) << c.what;
        EXPECT_TRUE(doc.savingEnabled) << c.what;
        EXPECT_TRUE(doc.removePlayEnabled) << c.what;
        // Any change appends a single '*' to the untitled title.
        EXPECT_EQ(doc.title(), std::string(kEditorUntitledTitle) + "*") << c.what;
    }
}

TEST(EditorDocument, AddWavRefusalsAndQuestion) {
    TempDir d;
    EditorDocument doc;
    addWav(doc, d.write("a/drip.wav", wavBytes(22050, 1, 16, 10)));

    // The same file name from another folder: refused, nothing changes.
    doc.unsavedMark = false;
    const std::string dup = d.write("b/drip.wav", wavBytes(22050, 1, 16, 20));
    // Refused is thrown on the file name alone, even though the folder and size differ, and before
    // anything is marked, so the cleared mark stays cleared.
    EXPECT_EQ(yp::test::messageThrown<Refused>([&] { doc.examineWav(dup); }), "Wav with Same Name Already In List");
    EXPECT_FALSE(doc.HasUnsavedMark());
    EXPECT_EQ(doc.rows.size(), 1u);
    // Names compare with their case.
    addWav(doc, d.write("b/DRIP.WAV", wavBytes(22050, 1, 16, 20)));
    EXPECT_EQ(doc.rows.size(), 2u);

    // Just under 1,000,000 bytes goes in; from 1,000,000 on the user is asked first, and the
    // mark is there whatever the answer.
    doc.unsavedMark = false;
    // The size given to wavBytes excludes its 44-byte header, so this file is 999,999 bytes and
    // the next one 1,000,000; the threshold applies to the whole file size.
    EXPECT_EQ(doc.examineWav(d.write("big/under.wav", wavBytes(22050, 1, 16, 999999 - 44))).step, AddWavStep::Add);
    doc.unsavedMark = false;
    const auto large = doc.examineWav(d.write("big/large.wav", wavBytes(22050, 1, 16, 1000000 - 44)));
    EXPECT_EQ(large.step, AddWavStep::Ask);
    EXPECT_EQ(large.message, "File Is Quite Large (Abut 1MB), Are You Sure?");
    // Ask does not add the row: the caller is expected to call addWavRow only after a yes, so the
    // count stays at 2 while the mark is already set.
    EXPECT_TRUE(doc.HasUnsavedMark());
    EXPECT_EQ(doc.rows.size(), 2u);
}

TEST(EditorDocument, AddWavFailuresLeaveNoRow) {
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"40 bytes with the header fields but no RIFF tags", headerOnly(22050, 1, 16, 40)},
        {"missing file", std::nullopt},
    };
    for (const auto& [what, bytes] : cases) {
        TempDir d;
        EditorDocument doc;
        // d.file only builds a path without writing, so the missing-file case points at nothing.
        const std::string path = bytes ? d.write("short.wav", *bytes) : d.file("gone.wav");
        if (bytes) {
            // Forty bytes reach the header fields but hold no RIFF tags, so examineWav rejects the
            // format, and so does addWavRow when called on its own.
            EXPECT_THROW(doc.examineWav(path), FormatError) << what;
            EXPECT_THROW(doc.addWavRow(path), FormatError) << what;
        } else {
            EXPECT_THROW(doc.examineWav(path), IoError) << what;
        }
        EXPECT_TRUE(doc.rows.empty()) << what;
        EXPECT_TRUE(doc.HasUnsavedMark()) << what << ": the mark comes before the file is opened";
        EXPECT_FALSE(doc.savingEnabled) << what;
    }
}

TEST(EditorDocument, TitleCarriesOneMarkUntilLoaded) {
    TempDir d;
    EditorDocument doc;
    EXPECT_EQ(doc.title(), "Yowlpad Fastfile Editor - (Untitled.ffl)");
    addWav(doc, d.write("a.wav", wavBytes(22050, 1, 16, 10)));
    addWav(doc, d.write("b.wav", wavBytes(22050, 1, 16, 10)));
    // setInternalPath and removeRow mark the document again, yet the title still carries one '*'.
    doc.setInternalPath();
    doc.removeRow(0);
    EXPECT_EQ(doc.title(), "Yowlpad Fastfile Editor - (Untitled.ffl)*");

    // Saving under a name clears the mark and makes the title the full saved path in place of the
    // untitled text.
    saveDocument(doc, d.file("x.ffl"), {}, 0);
    EXPECT_EQ(doc.title(), "Yowlpad Fastfile Editor - " + d.file("x.ffl"));
    // Two changes in a row still give a single '*'.
    doc.markChange();
    doc.markChange();
    EXPECT_EQ(doc.title(), "Yowlpad Fastfile Editor - " + d.file("x.ffl") + "*");

    // NewDocument returns every field checked below to its default, including the internal path
    // sound\\Env\\MyLevel, whose last part is the path box text.
    doc.NewDocument();
    EXPECT_EQ(doc.title(), "Yowlpad Fastfile Editor - (Untitled.ffl)");
    EXPECT_TRUE(doc.rows.empty());
    EXPECT_TRUE(doc.untitled);
    EXPECT_EQ(doc.reglabel, "No");
    EXPECT_EQ(doc.fflpath, "sound\\Env\\MyLevel");
    EXPECT_EQ(doc.fflpathbox, "MyLevel");
    EXPECT_FALSE(doc.savingEnabled);
    EXPECT_FALSE(doc.removePlayEnabled);
    EXPECT_EQ(doc.sizeDisplay(), "0.00 KB");
}

TEST(EditorDocument, RemoveKeepsEachRecordWithItsRow) {
    TempDir d;
    const std::vector<std::string> sounds = {wavBytes(22050, 1, 16, 100), wavBytes(22050, 2, 16, 200),
                                             wavBytes(11025, 1, 8, 300)};
    d.write("three.ffl", test::rfflBytes({{"sound\\A\\one.wav", sounds[0]},
                                          {"sound\\A\\two.wav", sounds[1]},
                                          {"sound\\A\\three.wav", sounds[2]}}));
    EditorDocument doc;
    ASSERT_EQ(loadIntoDocument(doc, d.file("three.ffl"), {}, 0), "");
    // Copied rather than referenced, since removeRow shifts the vector and a reference would no
    // longer refer to this row.
    const EditorRow last = doc.rows[2];

    // Indices below zero or at the row count return false and leave rows, mark and saving flag as
    // they were.
    EXPECT_FALSE(doc.removeRow(-1));
    EXPECT_FALSE(doc.removeRow(3));
    EXPECT_EQ(doc.rows.size(), 3u);
    EXPECT_FALSE(doc.HasUnsavedMark());
    EXPECT_FALSE(doc.savingEnabled);

    ASSERT_TRUE(doc.removeRow(1));
    ASSERT_EQ(doc.rows.size(), 2u);
    // The old third row moves to index 1 with its record unchanged, and entryBytes(1) still reads
    // that row's own bytes from the loaded file.
    EXPECT_EQ(doc.rows[1], last);
    EXPECT_EQ(doc.entryBytes(1), sounds[2]);
    EXPECT_TRUE(doc.HasUnsavedMark());
    EXPECT_TRUE(doc.savingEnabled);
    EXPECT_TRUE(doc.removePlayEnabled);
    // Two 44-byte headers with 100 and 300 data bytes: 488 bytes, 0.4765625 KB.
    EXPECT_EQ(doc.totalBytes(), 488);
    EXPECT_EQ(doc.sizeDisplay(), "0.48 KB");

    // The saved file holds the last row's own bytes after the first row's.
    WriteFastFile(doc.rows, doc.currentFileName, d.file("out.ffl"));
    const auto listing = rffl::readFastFile(d.file("out.ffl"));
    ASSERT_EQ(listing.recs.size(), 2u);
    EXPECT_EQ(listing.recs[1].name, "three.wav");
    // Everything from the second record's offset to the end of the written file is exactly the
    // third sound, so it was written last and nothing follows it.
    EXPECT_EQ(d.read("out.ffl").substr(std::size_t(listing.recs[1].offset)), sounds[2]);

    // Emptying the list turns Remove/Play off, but saving stays on because the removals are
    // themselves changes to save.
    doc.removeRow(0);
    doc.removeRow(0);
    EXPECT_FALSE(doc.removePlayEnabled);
    EXPECT_TRUE(doc.savingEnabled);
}

TEST(EditorDocument, EntryBytesStayInsideTheFile) {
    TempDir d;
    const std::string wav = wavBytes(22050, 1, 16, 100);
    d.write("one.ffl", test::rfflBytes({{"sound\\A\\one.wav", wav}}));
    EditorDocument doc;
    ASSERT_EQ(loadIntoDocument(doc, d.file("one.ffl"), {}, 0), "");
    EXPECT_EQ(doc.entryBytes(0), wav);
    // A size one past the data, one far past the file, and a negative size must each throw IoError
    // rather than read outside the loaded file.
    for (const std::int64_t size : {std::int64_t(wav.size()) + 1, std::int64_t(2000000000), std::int64_t(-1)}) {
        // Each case spoils a copy, so doc keeps its good size for the next case.
        EditorDocument spoilt = doc;
        spoilt.rows[0].fileSize = size;
        EXPECT_THROW(spoilt.entryBytes(0), IoError) << size;
    }
}

TEST(EditorDocument, SetGivesEveryRowTheNewPath) {
    TempDir d;
    EditorDocument doc;
    addWav(doc, d.write("a.wav", wavBytes(22050, 1, 16, 10)));
    // Writing and reloading turns a.wav into an entry row; b.wav is then added as a file row, so
    // Set is checked on both row kinds.
    WriteFastFile(doc.rows, doc.currentFileName, d.file("level.ffl"));
    ASSERT_EQ(loadIntoDocument(doc, d.file("level.ffl"), {}, 0), "");
    addWav(doc, d.write("b.wav", wavBytes(22050, 1, 16, 10)));
    ASSERT_EQ(doc.rows[0].kind, RowKind::Entry);

    doc.unsavedMark = false;
    doc.savingEnabled = false;
    doc.fflpathbox = "Level2";
    doc.setInternalPath();
    EXPECT_EQ(doc.fflpath, "sound\\Env\\Level2");
    for (const auto& row : doc.rows) EXPECT_EQ(row.internalPath, "sound\\Env\\Level2");
    EXPECT_TRUE(doc.HasUnsavedMark());
    EXPECT_TRUE(doc.savingEnabled);

    // Taken as typed: further separators, or nothing at all.
    doc.fflpathbox = "Hive\\Deep";
    doc.setInternalPath();
    // internalName joins the row's internal path and its file name with a backslash.
    EXPECT_EQ(doc.rows[1].internalName(), "sound\\Env\\Hive\\Deep\\b.wav");
    doc.fflpathbox = "";
    doc.setInternalPath();
    // An empty box leaves the prefix with its trailing separator.
    EXPECT_EQ(doc.fflpath, "sound\\Env\\");
}

TEST(EditorDocument, LoadFillsEntryRowsAndMarks) {
    TempDir d;
    const std::string drip = wavBytes(22050, 2, 16, 100);
    const std::string hum = wavBytes(11025, 1, 8, 50);
    d.write("fastfile/SND5.FFL", test::rfflBytes({{"sound\\Env\\Colony\\drip.wav", drip},
                                                  {"sound\\Env\\Colony\\Deep\\hum.wav", hum}}));
    // The catalogue entry pairs the Colony path with snd5.ffl in lower case; count 1 makes only
    // that first entry count.
    const std::vector<FflUp> fflup = {{"sound\\Env\\Colony", "snd5.ffl"}, {}};
    EditorDocument doc;
    // Marked before loading so the test can see that loading clears the mark, as the title without
    // '*' shows.
    doc.markChange();
    ASSERT_EQ(loadIntoDocument(doc, d.file("fastfile/SND5.FFL"), fflup, 1), "");

    ASSERT_EQ(doc.rows.size(), 2u);
    const auto listing = rffl::readFastFile(d.file("fastfile/SND5.FFL"));
    const std::vector<std::vector<std::string>> cells = {
        {"drip.wav", "sound\\Env\\Colony", "22050 Hz", "2 Stereo", "16 bit", std::to_string(drip.size())},
        {"hum.wav", "sound\\Env\\Colony\\Deep", "11025 Hz", "1 Mono", "8 bit", std::to_string(hum.size())},
    };
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(doc.rows[i].kind, RowKind::Entry);
        EXPECT_EQ(doc.entryBytes(i), i == 0 ? drip : hum);
        for (int col = 0; col < 6; ++col) EXPECT_EQ(doc.rows[i].cell(col), cells[i][std::size_t(col)]) << i << "/" << col;
        const auto& rec = listing.recs[i];
        // Loaded records keep the file's own name, length and offset, with zeros where added files
        // hold size, channels and bits.
        EXPECT_EQ(doc.rows[i].wav, (TListOfWavs{rec.name, rec.length, 0, 0, 0, rec.offset})) << i;
    }
    EXPECT_EQ(doc.fflpath, "sound\\Env\\Colony\\Deep");  // the last row's path
    EXPECT_EQ(doc.fflpathbox, "Colony");                 // the description of the first
    EXPECT_EQ(doc.title(), kEditorTitlePrefix + d.file("fastfile/SND5.FFL"));
    EXPECT_FALSE(doc.untitled);
    EXPECT_EQ(doc.currentFileName, d.file("fastfile/SND5.FFL"));
    EXPECT_EQ(doc.saveFileName, d.file("fastfile/SND5.FFL"));
    // SND5.FFL is an original-file name and matches the catalogue entry case-blind, so both marks
    // are set and a save asks first.
    EXPECT_TRUE(doc.originalMark);
    EXPECT_EQ(doc.reglabel, "Yes");
    // Nothing is offered for saving until the loaded document changes.
    EXPECT_FALSE(doc.savingEnabled);
    EXPECT_EQ(saveGuard(doc), SaveGuard::AskOriginal);
}

TEST(EditorDocument, LoadOfARefusedFileShowsItsNameOnly) {
    TempDir d;
    d.write("hud.ffl", test::rfflBytes({{"graphics\\Hud\\x.wav", wavBytes(22050, 1, 8, 4)}}));
    EditorDocument doc;
    // A file whose entry path starts with graphics returns a message instead of "" and loads no
    // rows; the title still takes the file's path, but the internal path keeps its default.
    EXPECT_EQ(loadIntoDocument(doc, d.file("hud.ffl"), {}, 0), "FFL SELECTED IS A GRAPHICS FFL!!!");
    EXPECT_TRUE(doc.rows.empty());
    EXPECT_EQ(doc.title(), kEditorTitlePrefix + d.file("hud.ffl"));
    EXPECT_EQ(doc.fflpath, "sound\\Env\\MyLevel");
}

TEST(EditorDocument, MarksFromTheFileName) {
    // Whole names are compared case-blind: COMMON.FFL and certain SND numbers pass, while SND1,
    // SND52, a leading zero, a missing number, a suffix, a prefix or an inserted character fail.
    const std::vector<std::pair<const char*, bool>> original = {
        {"COMMON.FFL", true}, {"common.ffl", true}, {"SND2.FFL", true}, {"snd5.ffl", true}, {"SND51.FFL", true},
        {"SND1.FFL", false}, {"SND52.FFL", false}, {"SND05.FFL", false}, {"SND.FFL", false},
        {"SND5.FFL.BAK", false}, {"XSND5.FFL", false}, {"SND+5.FFL", false}, {"MyLevel.ffl", false},
    };
    for (const auto& [name, expected] : original) EXPECT_EQ(isOriginalFastFileName(name), expected) << name;

    const std::vector<FflUp> catalogue = {{"sound\\Env\\MyLevel", "MyLevel.ffl"}, {}, {}};
    struct Case {
        const char* name;
        int count;
        bool expected;
    };
    // A name is registered when it matches, case-blind, one of the first count catalogue entries;
    // COMMON.FFL passes whenever count is at least one, and count 0 refuses every name.
    const std::vector<Case> registered = {
        {"mylevel.FFL", 1, true}, {"Other.ffl", 1, false}, {"COMMON.FFL", 1, true},
        {"common.ffl", 0, false}, {"MyLevel.ffl", 0, false},
    };
    for (const auto& c : registered) EXPECT_EQ(IsRegisteredName(c.name, catalogue, c.count), c.expected) << c.name;
}

TEST(EditorDocument, SaveGuardsLookAtTheSourceOnly) {
    struct Case {
        const char* current;
        bool untitled;
        SaveGuard guard;
        SaveTarget target;
    };
    // The guard depends only on the source file's name, with COMMON matched case-blind; an
    // untitled document has no source, so it proceeds and has to ask for a name.
    const std::vector<Case> cases = {
        {"", true, SaveGuard::Proceed, SaveTarget::AskForName},
        {"/games/avp/fastfile/MyLevel.ffl", false, SaveGuard::Proceed, SaveTarget::SaveFileName},
        {"/games/avp/fastfile/COMMON.FFL", false, SaveGuard::RefuseCommon, SaveTarget::SaveFileName},
        {"/games/avp/fastfile/Common.ffl", false, SaveGuard::RefuseCommon, SaveTarget::SaveFileName},
        {"/games/avp/fastfile/SND5.FFL", false, SaveGuard::AskOriginal, SaveTarget::SaveFileName},
    };
    for (const auto& c : cases) {
        EditorDocument doc;
        if (!c.untitled) {
            // These paths do not exist, so beginLoad and finishLoad here only give the document a
            // source name without any file being read.
            doc.beginLoad(c.current, {}, 0);
            doc.finishLoad(c.current);
        }
        EXPECT_EQ(saveGuard(doc), c.guard) << c.current;
        EXPECT_EQ(saveTarget(doc), c.target) << c.current;
    }
    EXPECT_STREQ(kCommonSaveWarning, "Dont Add Or Remove Wavs From COMMON.FFL!!!");
    EXPECT_STREQ(kOriginalSaveWarning, "Fastfile Is Original, You Shouldn't Add New Wavs To Them..Create your own");
    EXPECT_STREQ(kOriginalSaveQuestion, "Really Save Over Original (Not Recommended)?");
}

TEST(EditorDocument, SizeDisplay) {
    struct Case {
        double bytes;
        SizeUnit unit;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0, SizeUnit::KB, "0.00 KB"},
        {0, SizeUnit::MB, "0.00 MB"},
        {1536, SizeUnit::KB, "1.50 KB"},
        {1536, SizeUnit::MB, "0.00 MB"},
        {1048576, SizeUnit::KB, "1,024.00 KB"},
        {1048576, SizeUnit::MB, "1.00 MB"},
        {1152, SizeUnit::KB, "1.13 KB"},                        // 1.125: halves round up
        {1023, SizeUnit::KB, "1.00 KB"},                        // 0.999...: carries into the units
        {5242880, SizeUnit::MB, "5.00 MB"},
        {123456789, SizeUnit::KB, "120,563.30 KB"},             // 120563.27... to seven digits
        {1234567890123.0, SizeUnit::KB, "1,205,633,000.00 KB"}, // seven significant digits only
        {999999999, SizeUnit::MB, "953.67 MB"},
    };
    // Bytes are divided by 1024 for KB or 1048576 for MB, cut to seven significant digits, then
    // shown with two decimals and comma thousands separators; for example, 999999999 / 1048576 =
    // 953.6743..., which shows as 953.67.
    for (const auto& c : cases)
        EXPECT_EQ(sizeDisplayText(c.bytes, c.unit), c.text) << c.bytes << (c.unit == SizeUnit::KB ? " KB" : " MB");
    // The third argument is the thousands separator and the fourth the decimal mark, giving
    // 1.024,00.
    EXPECT_EQ(sizeDisplayText(1048576, SizeUnit::KB, '.', ','), "1.024,00 KB");

    TempDir d;
    EditorDocument doc;
    // 1492 data bytes plus the 44-byte header make 1536 bytes, which is 1.5 KB.
    addWav(doc, d.write("a.wav", wavBytes(22050, 1, 16, 1536 - 44)));
    EXPECT_EQ(doc.sizeDisplay(), "1.50 KB");
    doc.sizeUnit = SizeUnit::MB;
    // 1536 / 1048576 is about 0.0015 MB, which shows as 0.00.
    EXPECT_EQ(doc.sizeDisplay(), "0.00 MB");
}
