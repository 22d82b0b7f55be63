/*
 * Tests the fast-file writer and the save that uses it, against the RFFL layout: a 20-byte header,
 * an entry table, then every sound's bytes back to back in row order. The header is "RFFL", a zero
 * field, the entry count, the table's size and the data area's size, all little-endian 32-bit.
 * Each entry holds the sound's offset from the start of the data area, its length, and its
 * internal name with NUL padding up to a multiple of four. Documents are built from WAV files in a
 * temporary folder; each written file is compared byte for byte and read back with
 * rffl::readFastFile. Further tests inject disk faults at every write step, refuse sizes past
 * signed 32 bits, rewrite foreign layouts in the writer's own, and save from read-only sources.
 */
#include "editor/document.hpp"
#include "editor/loader.hpp"
#include "editor/writer.hpp"
#include "fastfile/rffl.hpp"
#include "platform/files.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/readonlyfolder.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace yp;
using yp::test::le32;
using yp::test::TempDir;
using yp::test::wavBytes;

namespace {

// Picks a little-endian signed 32-bit header or entry field out of a written file's bytes.
std::int32_t at32(const std::string& bytes, std::size_t pos) {
    return readLE32(reinterpret_cast<const unsigned char*>(bytes.data() + pos));
}

// The internal name the writer stores is internalPath, a backslash, then name.
struct Sound {
    std::string internalPath;
    std::string name;
    std::string bytes;
};

// Adds each sound as a file row, under its own internal path.
EditorDocument documentOf(const TempDir& d, const std::vector<Sound>& sounds) {
    EditorDocument doc;
    for (const auto& s : sounds) {
        // fflpath is read when a row is added, so setting it before each add gives every row the
        // path of its own Sound.
        doc.fflpath = s.internalPath;
        const std::string wav = d.write("wavs/" + s.name, s.bytes);
        // addWavRow is only called after examineWav has accepted the file.
        EXPECT_EQ(doc.examineWav(wav).step, AddWavStep::Add) << s.name;
        doc.addWavRow(wav);
    }
    return doc;
}

// The fast-file reader finds exactly these sounds, with their bytes, in the file.
void expectReadsBack(const std::string& path, const std::vector<Sound>& sounds) {
    const auto listing = rffl::readFastFile(path);
    // On failure, prints the read error if there is one, otherwise the refusal's message.
    ASSERT_TRUE(listing.ok()) << (listing.error ? listing.error->what() : rffl::refusalMessage(listing.refusal));
    ASSERT_EQ(listing.recs.size(), sounds.size());
    // One read handle serves every record; the listing's offsets are absolute file positions,
    // unlike the data-relative offsets in the entry table.
    const File f(path, File::Mode::Read);
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        const auto& rec = listing.recs[i];
        EXPECT_EQ(rec.name, sounds[i].name) << i;
        EXPECT_EQ(rec.path, sounds[i].internalPath) << i;
        // Asserted first, since the buffer below is sized from the expected bytes.
        ASSERT_EQ(rec.length, std::int32_t(sounds[i].bytes.size())) << i;
        std::string bytes(sounds[i].bytes.size(), '\0');
        f.readAt(rec.offset, bytes.data(), bytes.size());
        EXPECT_EQ(bytes, sounds[i].bytes) << i;
    }
}

} // namespace

TEST(EditorWriter, WorkedExampleIsTheDocumentedFile) {
    TempDir d;
    // With no samples, wavBytes gives a bare 44-byte header, as asserted.
    const std::string wav = wavBytes(22050, 1, 16, 0);
    ASSERT_EQ(wav.size(), 44u);
    const auto doc = documentOf(d, {{"sound\\Env\\MyLevel", "a.wav", wav}});
    WriteFastFile(doc.rows, doc.currentFileName, d.file("MyLevel.ffl"));

    // The 23-character name plus one NUL fills 24 bytes, so the table is 8 + 24 = 32, the data
    // area 44, and the file 20 + 32 + 44 = 96 bytes.
    const std::string expected = "RFFL" + le32(0) + le32(1) + le32(32) + le32(44) +
                                 le32(0) + le32(44) + std::string("sound\\Env\\MyLevel\\a.wav\0", 24) + wav;
    ASSERT_EQ(expected.size(), 96u);
    EXPECT_EQ(d.read("MyLevel.ffl"), expected);
    expectReadsBack(d.file("MyLevel.ffl"), {{"sound\\Env\\MyLevel", "a.wav", wav}});
}

TEST(EditorWriter, NamesArePaddedToMultiplesOfFour) {
    // Internal names of 23 to 26 characters: "sound\Env\MyLevel\" is 18 of them.
    const std::vector<std::pair<std::size_t, std::size_t>> lengths = {{23, 24}, {24, 28}, {25, 28}, {26, 28}};
    TempDir d;
    std::vector<Sound> sounds;
    std::size_t dirsize = 0;
    for (const auto& [nameLength, fieldLength] : lengths) {
        // nameOfLength is asked for the name's length minus the 18-character prefix, so the full
        // internal name has the target length.
        Sound s{"sound\\Env\\MyLevel", test::nameOfLength(nameLength - 18), wavBytes(22050, 1, 8, 10)};
        const std::string internalName = s.internalPath + "\\" + s.name;
        ASSERT_EQ(internalName.size(), nameLength);
        const std::string field = entryNameField(internalName);
        EXPECT_EQ(field.size(), fieldLength) << nameLength;
        EXPECT_EQ(field.substr(0, nameLength), internalName);
        EXPECT_EQ(field.substr(nameLength), std::string(fieldLength - nameLength, '\0')) << nameLength;
        // Each entry takes 8 bytes for offset and length plus its padded name field.
        dirsize += 8 + fieldLength;
        sounds.push_back(s);
    }
    const auto doc = documentOf(d, sounds);
    WriteFastFile(doc.rows, doc.currentFileName, d.file("pad.ffl"));
    const std::string bytes = d.read("pad.ffl");
    // The field at byte 12 is the table's size.
    EXPECT_EQ(at32(bytes, 12), std::int32_t(dirsize));
    // Every entry starts at a multiple of 4 and holds its own offset and length.
    std::size_t entry = 20;
    std::int32_t offset = 0;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        EXPECT_EQ(entry % 4, 0u) << i;
        // Offsets start at 0 and each is the sum of the lengths before it, so sounds follow with
        // no gap.
        EXPECT_EQ(at32(bytes, entry), offset) << i;
        EXPECT_EQ(at32(bytes, entry + 4), std::int32_t(sounds[i].bytes.size())) << i;
        offset += std::int32_t(sounds[i].bytes.size());
        entry += 8 + lengths[i].second;
    }
    // The table ends exactly where the header's table size says, so the data area begins at 20 +
    // dirsize.
    EXPECT_EQ(entry, 20 + dirsize);
    expectReadsBack(d.file("pad.ffl"), sounds);
}

// The sample counts are chosen so the two WAVs, header included, are 1000 and 2000 bytes.
TEST(EditorWriter, RowsFollowOneAnotherInTheDataArea) {
    TempDir d;
    const std::vector<Sound> sounds = {
        {"sound\\Env\\MyLevel", "first.wav", wavBytes(22050, 1, 16, 1000 - 44)},
        {"sound\\Weapons\\Rifle", "second.wav", wavBytes(44100, 2, 16, 2000 - 44)},
    };
    const auto doc = documentOf(d, sounds);
    WriteFastFile(doc.rows, doc.currentFileName, d.file("two.ffl"));
    const std::string bytes = d.read("two.ffl");
    const std::int32_t dirsize = at32(bytes, 12);
    EXPECT_EQ(at32(bytes, 8), 2);
    // The data area's size is 1000 + 2000.
    EXPECT_EQ(at32(bytes, 16), 3000);
    EXPECT_EQ(at32(bytes, 20), 0);
    // The 27-character name "first.wav" gives pads to 28, so the second entry sits 8 + 28 bytes
    // after the first and starts at data offset 1000.
    EXPECT_EQ(at32(bytes, 20 + 8 + 28), 1000);  // "sound\Env\MyLevel\first.wav" takes 28 bytes
    // Header, table and data with nothing trailing.
    EXPECT_EQ(bytes.size(), std::size_t(20 + dirsize + 3000));
    EXPECT_EQ(bytes.substr(std::size_t(20 + dirsize + 1000), 2000), sounds[1].bytes);
    expectReadsBack(d.file("two.ffl"), sounds);
}

TEST(EditorWriter, EmptyDocumentIsABareHeader) {
    TempDir d;
    EditorDocument doc;
    WriteFastFile(doc.rows, doc.currentFileName, d.file("empty.ffl"));
    // Zero entries give four zero fields after "RFFL" and nothing more.
    EXPECT_EQ(d.read("empty.ffl"), "RFFL" + std::string(16, '\0'));

    // Saving loads the file back: an empty document with the file's name.
    doc.markChange();
    saveDocument(doc, d.file("empty.ffl"), {}, 0);
    EXPECT_EQ(doc.title(), kEditorTitlePrefix + d.file("empty.ffl"));
    EXPECT_TRUE(doc.rows.empty());
    EXPECT_FALSE(doc.untitled);
    // After the save the file is loaded back; with nothing unsaved, saving is disabled.
    EXPECT_FALSE(doc.savingEnabled);
}

TEST(EditorWriter, SavesOverTheFileItsEntryRowsComeFrom) {
    TempDir d;
    const std::vector<Sound> first = {
        {"sound\\Env\\MyLevel", "a.wav", wavBytes(22050, 1, 16, 300)},
        {"sound\\Env\\MyLevel", "b.wav", wavBytes(11025, 1, 8, 500)},
        {"sound\\Env\\MyLevel", "c.wav", wavBytes(44100, 2, 16, 700)},
    };
    const std::string level = d.file("fastfile/MyLevel.ffl");
    d.mkdir("fastfile");
    auto doc = documentOf(d, first);
    // This first save turns the file rows into entry rows whose bytes are read from level.
    saveDocument(doc, level, {}, 0);
    ASSERT_EQ(doc.rows.size(), 3u);

    // Loaded rows are entry rows of the file; drop the middle one and add a new WAV.
    for (const auto& row : doc.rows) EXPECT_EQ(row.kind, RowKind::Entry);
    // Drops b.wav, so its data must not reach the next file.
    ASSERT_TRUE(doc.removeRow(1));
    const Sound added{"sound\\Env\\MyLevel", "d.wav", wavBytes(22050, 2, 16, 900)};
    const std::string wav = d.write("wavs/d.wav", added.bytes);
    ASSERT_EQ(doc.examineWav(wav).step, AddWavStep::Add);
    doc.addWavRow(wav);
    ASSERT_TRUE(doc.savingEnabled);

    // saveFileName is level, so this write replaces the very file the remaining entry rows read
    // from.
    saveDocument(doc, doc.saveFileName, {}, 0);
    expectReadsBack(level, {first[0], first[2], added});
    EXPECT_EQ(doc.title(), kEditorTitlePrefix + level);
    EXPECT_FALSE(doc.HasUnsavedMark());
    EXPECT_FALSE(doc.savingEnabled);
    ASSERT_EQ(doc.rows.size(), 3u);
    for (const auto& row : doc.rows) EXPECT_EQ(row.kind, RowKind::Entry);
    // Only the target remains: nothing the write used on the way is left in the folder.
    EXPECT_EQ(files::listDir(d.file("fastfile")), std::vector<std::string>{"MyLevel.ffl"});
}

// Every case spoils something, then the save must throw and leave the target bytes, the folder
// listing, the rows, the title and the unsaved mark as they were.
TEST(EditorWriter, FailedSaveLeavesTargetAndDocumentAlone) {
    struct Case {
        const char* what;
        std::function<void(TempDir&, EditorDocument&)> spoil;
        int failStep;  // > 0: the disk fills up at this mutating step
        bool sourceChanged = false;  // refused as a changed source rather than failing to read
    };
    std::vector<Case> cases = {
        {"deleted WAV", [](TempDir& d, EditorDocument&) { files::removeFile(d.file("wavs/b.wav")); }, 0},
        {"WAV shorter than its size", [](TempDir& d, EditorDocument&) { d.write("wavs/b.wav", "RIFF"); }, 0},
        {"entry row past the end of its fast file",
         [](TempDir& d, EditorDocument& doc) {
             // Writes and loads a fast file so the rows become entry rows of src.ffl, marks a
             // change, then cuts src.ffl to 200 bytes so b.wav's data lies past its end; this is
             // reported as a changed source.
             WriteFastFile(doc.rows, doc.currentFileName, d.file("src.ffl"));
             ASSERT_EQ(loadIntoDocument(doc, d.file("src.ffl"), {}, 0), "");
             doc.markChange();
             std::filesystem::resize_file(d.file("src.ffl"), 200);
         },
         0, true},
    };
    const std::vector<Sound> sounds = {{"sound\\Env\\X", "a.wav", wavBytes(22050, 1, 16, 400)},
                                       {"sound\\Env\\X", "b.wav", wavBytes(22050, 1, 16, 600)}};
    // The disk filling up at any step of a write (create, header, each row's bytes, sync, rename):
    // count the steps of a save that succeeds, then fail each in turn.
    {
        TempDir d;
        auto doc = documentOf(d, sounds);
        // failStep(0) counts the mutating steps of a successful write without failing any of them.
        faults::failStep(0);
        WriteFastFile(doc.rows, doc.currentFileName, d.file("count.ffl"));
        const int steps = faults::stepsSeen();
        faults::disarm();
        // Two rows give at least create, header, two rows' bytes and rename.
        EXPECT_GE(steps, 5);
        // One disk-full case per counted step, from the first to the last.
        for (int step = 1; step <= steps; ++step) cases.push_back({"disk full", [](TempDir&, EditorDocument&) {}, step});
    }

    for (const auto& c : cases) {
        TempDir d;
        auto doc = documentOf(d, sounds);
        // The target holds recognisable old text, so any partial overwrite shows.
        const std::string target = d.write("out/target.ffl", "the old fast file");
        c.spoil(d, doc);
        const EditorDocument before = doc;
        // Listed before the save so a leftover temporary file is caught.
        const auto folder = files::listDir(d.file("out"));
        if (c.failStep > 0) faults::failStep(c.failStep);
        if (c.sourceChanged) EXPECT_THROW(saveDocument(doc, target, {}, 0), SourceChanged) << c.what;
        else EXPECT_THROW(saveDocument(doc, target, {}, 0), IoError) << c.what << " " << c.failStep;
        // Disarmed before the checks so reading the results is not failed too.
        faults::disarm();
        EXPECT_EQ(d.read("out/target.ffl"), "the old fast file") << c.what << " " << c.failStep;
        EXPECT_EQ(files::listDir(d.file("out")), folder) << c.what << ": temporary file left behind";
        EXPECT_EQ(doc.rows, before.rows) << c.what;
        EXPECT_EQ(doc.title(), before.title()) << c.what;
        EXPECT_TRUE(doc.HasUnsavedMark()) << c.what;
    }
}

TEST(EditorWriter, RefusesFieldsBeyondSigned32Bits) {
    TempDir d;
    const std::string target = d.write("big.ffl", "old");
    EditorRow row;
    row.kind = RowKind::File;
    row.filename = "huge.wav";
    row.internalPath = "sound\\Env\\X";
    row.wav.source = d.file("missing.wav");
    // Two rows of 2^30 bytes sum to 2^31, one past the largest signed 32-bit value.
    row.fileSize = std::int64_t(1) << 30;
    try {
        WriteFastFile({row, row}, "", target);
        FAIL() << "a 2 GB fast file was accepted";
    } catch (const IoError& e) {
        // EFBIG comes back although missing.wav does not exist, so sizes are checked before any
        // source is read.
        EXPECT_EQ(e.path, target);
        EXPECT_EQ(e.message, std::error_code(EFBIG, std::generic_category()).message());
    }
    // A negative size is refused as well.
    row.fileSize = -1;
    EXPECT_THROW(WriteFastFile({row}, "", target), IoError);
    EXPECT_EQ(d.read("big.ffl"), "old");
    // The refusals leave no file beside the target.
    EXPECT_EQ(files::listDir(d.path()).size(), 1u);
}

// A fast file laid out by another program (bytes between sounds, a longer entry table, names
// padded to other widths) opens in the editor, and saving it over itself writes the program's
// own layout of the same sounds: the file the fixture builder makes by default.
TEST(EditorWriter, FastFilesLaidOutByOtherProgramsSaveInTheProgramsLayout) {
    using yp::test::FflEntry;
    // Names of different depths and odd data lengths make padding and offsets differ between
    // entries.
    const std::vector<FflEntry> entries = {
        {"sound\\Env\\Deep\\Level\\a.wav", wavBytes(22050, 1, 16, 301)},
        {"sound\\Env\\X\\bb.wav", wavBytes(11025, 2, 8, 57)},
        {"sound\\Env\\Deep\\c.wav", wavBytes(8000, 1, 8, 1000)},
    };
    for (const auto& layout : yp::test::foreignLayouts()) {
        SCOPED_TRACE(layout.what);
        TempDir d;
        d.mkdir("fastfile");
        const std::string level = d.write("fastfile/Level.ffl", yp::test::rfflBytes(entries, layout.options));
        EditorDocument doc;
        ASSERT_EQ(loadIntoDocument(doc, level, {}, 0), "");
        ASSERT_EQ(doc.rows.size(), entries.size());
        doc.markChange();
        saveDocument(doc, level, {}, 0);
        // rfflBytes without options is the writer's own layout, so every foreign layout must come
        // out as those exact bytes.
        EXPECT_TRUE(d.read("fastfile/Level.ffl") == yp::test::rfflBytes(entries))
            << "not the program's own layout of the same sounds";
        EXPECT_EQ(files::listDir(d.file("fastfile")), std::vector<std::string>{"Level.ffl"});
    }
}

// Sources the user may read but not change, a WAV and the fast file the document was loaded
// from, are added, played and saved like any other: the editor never writes a source.
TEST(EditorWriter, ReadOnlySourcesAreAddedPlayedAndSaved) {
    TempDir d;
    d.mkdir("fastfile");
    const std::string shippedWav = wavBytes(22050, 1, 16, 410);
    const std::string addedWav = wavBytes(11025, 2, 8, 33);
    const std::string shipped = d.write("fastfile/Shipped.ffl", yp::test::rfflBytes({{"sound\\Env\\S\\old.wav", shippedWav}}));
    const std::string wav = d.write("wavs/new.wav", addedWav);
    yp::test::ReadOnlyFile lockedFfl(shipped);
    yp::test::ReadOnlyFile lockedWav(wav);
    // If the files stay writable, as for root, the test has nothing to prove and is skipped.
    if (!lockedFfl.effective() || !lockedWav.effective())
        GTEST_SKIP() << "this process writes any file (root without chattr)";

    EditorDocument doc;
    ASSERT_EQ(loadIntoDocument(doc, shipped, {}, 0), "");
    ASSERT_EQ(doc.rows.size(), 1u);
    EXPECT_EQ(doc.entryBytes(0), shippedWav);  // what play hands to the sound service
    // The added WAV takes the loaded entry's internal path.
    doc.fflpath = "sound\\Env\\S";
    ASSERT_EQ(doc.examineWav(wav).step, AddWavStep::Add);
    doc.addWavRow(wav);

    // Saved under a new name, so the read-only fast file is never the target.
    saveDocument(doc, d.file("fastfile/Mine.ffl"), {}, 0);
    EXPECT_TRUE(d.read("fastfile/Mine.ffl") ==
                yp::test::rfflBytes({{"sound\\Env\\S\\old.wav", shippedWav}, {"sound\\Env\\S\\new.wav", addedWav}}));
    // The read-only source still holds its original single sound.
    EXPECT_EQ(d.read("fastfile/Shipped.ffl"),
              yp::test::rfflBytes({{"sound\\Env\\S\\old.wav", shippedWav}}));
}
