// The fast file a document's entry rows come from, changed after the load (an import, a
// restore, another program), and a saved file that cannot be read back: neither may cost the
// user a sound.
#include "editor/document.hpp"
#include "editor/loader.hpp"
#include "editor/saving.hpp"
#include "fastfile/rffl.hpp"
#include "platform/files.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace yp;
using yp::test::FflEntry;
using yp::test::TempDir;
using yp::test::wavBytes;

namespace {

namespace fs = std::filesystem;

// The first sound is long enough that reading it never touches the second.
const std::vector<FflEntry> kColony = {
    {"sound\\Env\\Colony\\drip.wav", wavBytes(22050, 2, 16, 4000)},
    {"sound\\Env\\Colony\\hum.wav", wavBytes(11025, 1, 8, 60)},
    {"sound\\Env\\Colony\\vent.wav", wavBytes(22050, 1, 16, 80)},
};

// Rewrites a file and gives it back the modification time it had, as a copy that keeps
// times would: only its bytes tell that it changed.
void rewriteKeepingTime(const std::string& path, const std::string& bytes) {
    const auto time = fs::last_write_time(path);
    files::atomicWrite(path, bytes);
    fs::last_write_time(path, time);
}

std::string withLE32(std::string bytes, std::size_t at, std::int32_t value) {
    writeLE32(reinterpret_cast<unsigned char*>(bytes.data() + at), value);
    return bytes;
}

// Keeps the read faults of one test to that test.
struct Disarm {
    ~Disarm() { faults::disarm(); }
};

struct Fixture {
    TempDir d;
    std::string source;
    std::string added = wavBytes(8000, 1, 8, 33);
    EditorDocument doc;

    // The colony file loaded, and a WAV added: the document is marked, as before a Save.
    explicit Fixture(const std::string& bytes = test::rfflBytes(kColony))
        : source(d.write("fastfile/colony.ffl", bytes)) {
        EXPECT_EQ(loadIntoDocument(doc, source, {}, 0), "");
        const std::string wav = d.write("wavs/added.wav", added);
        EXPECT_EQ(doc.examineWav(wav).step, AddWavStep::Add);
        doc.addWavRow(wav);
    }
};

enum class Outcome { Saved, SourceChanged, NotWhole };

} // namespace

TEST(EditorSource, SaveAndPlayStopWhenTheSourceChanged) {
    const test::RfflLayout layout = test::rfflLayout(kColony);
    // The second sound's RIFF size 2 more than its length allows.
    const std::string spoilt = withLE32(layout.bytes, std::size_t(layout.dataPos[1]) + 4, 36 + 60 + 2);
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> change;
        Outcome outcome;
        bool loadedSpoilt = false;   // the file had the spoilt sound when it was loaded
    };
    const Case cases[] = {
        {"unchanged", [](const std::string&) {}, Outcome::Saved},
        {"size changed (bytes appended)",
         [&](const std::string& path) { files::atomicWrite(path, layout.bytes + "tail"); }, Outcome::SourceChanged},
        {"modification time changed (same bytes)",
         [](const std::string& path) { fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5)); },
         Outcome::SourceChanged},
        // The first sound 10 bytes longer, the last 10 shorter: the same size, the same time,
        // and every sound after the first moved.
        {"sounds moved, size and time kept",
         [](const std::string& path) {
             rewriteKeepingTime(path, test::rfflBytes({{kColony[0].internalName, wavBytes(22050, 2, 16, 4010)},
                                                       kColony[1],
                                                       {kColony[2].internalName, wavBytes(22050, 1, 16, 70)}}));
         },
         Outcome::SourceChanged},
        {"RIFF size of the second sound changed, size and time kept",
         [&](const std::string& path) { rewriteKeepingTime(path, spoilt); }, Outcome::SourceChanged},
        // Not a change at all: the sound never was a whole WAV, and saving it would write a
        // record the game walks wrongly.
        {"second sound never whole", [](const std::string&) {}, Outcome::NotWhole, true},
    };
    for (const Case& c : cases) {
        Fixture f(c.loadedSpoilt ? spoilt : layout.bytes);
        c.change(f.source);
        const std::string before = f.d.read("fastfile/colony.ffl");
        const EditorDocument unsaved = f.doc;

        // Playing an entry row, then saving over the source, as Save does.
        const auto attempt = [&](const std::function<void()>& act) -> Outcome {
            try {
                act();
            } catch (const SourceChanged& e) {
                EXPECT_EQ(e.path, f.source) << c.what;
                EXPECT_EQ(std::string(e.what()), f.source + " has changed since it was loaded into the editor. Reload it?");
                return Outcome::SourceChanged;
            } catch (const Refused& e) {
                EXPECT_NE(std::string(e.what()).find("hum.wav"), std::string::npos) << e.what();
                return Outcome::NotWhole;
            }
            return Outcome::Saved;
        };
        std::string played;
        EXPECT_EQ(attempt([&] { played = f.doc.entryBytes(1); }), c.outcome) << c.what;
        EXPECT_EQ(attempt([&] { EXPECT_EQ(saveDocument(f.doc, f.source, {}, 0), ""); }), c.outcome) << c.what;

        if (c.outcome == Outcome::Saved) {
            EXPECT_EQ(played, kColony[1].data);
            const auto listing = rffl::readFastFile(f.source);
            ASSERT_EQ(listing.recs.size(), 4u);
            const std::string bytes = f.d.read("fastfile/colony.ffl");
            for (std::size_t i = 0; i < 4; ++i)
                EXPECT_EQ(bytes.substr(std::size_t(listing.recs[i].offset), std::size_t(listing.recs[i].length)),
                          i < 3 ? kColony[i].data : f.added)
                    << i;
            EXPECT_FALSE(f.doc.HasUnsavedMark());
            continue;
        }
        // Nothing written, nothing left beside the file, and the document as it was.
        EXPECT_EQ(f.d.read("fastfile/colony.ffl"), before) << c.what;
        EXPECT_EQ(files::listDir(f.d.file("fastfile")), std::vector<std::string>{"colony.ffl"}) << c.what;
        EXPECT_EQ(f.doc.rows, unsaved.rows) << c.what;
        EXPECT_EQ(f.doc.title(), unsaved.title()) << c.what;
        EXPECT_TRUE(f.doc.savingEnabled) << c.what;
    }
}

TEST(EditorSource, SourceGoneIsAnIoError) {
    Fixture f;
    files::removeFile(f.source);
    EXPECT_THROW(f.doc.entryBytes(0), IoError);
    EXPECT_THROW(saveDocument(f.doc, f.d.file("fastfile/other.ffl"), {}, 0), IoError);
    EXPECT_FALSE(files::exists(f.d.file("fastfile/other.ffl")));
}

TEST(EditorSource, FailedReadBackKeepsTheDocumentAsWritten) {
    struct Case {
        const char* what;
        bool overTheSource;     // save over the loaded file, else to a new one
        bool fromSecondSound;   // reads fail from the second sound's data on, else from byte 0
    };
    const Case cases[] = {
        {"over the source, second sound unreadable", true, true},
        {"over the source, nothing readable", true, false},
        {"new file, second sound unreadable", false, true},
    };
    for (const Case& c : cases) {
        Disarm disarm;
        Fixture f;
        f.doc.fflpathbox = "Typed";
        const std::string target = c.overTheSource ? f.source : f.d.file("fastfile/mine.ffl");
        // The file as it will be written: the three sounds, then the added WAV under the
        // internal path of the last loaded row.
        std::vector<FflEntry> expected = kColony;
        expected.push_back({"sound\\Env\\Colony\\added.wav", f.added});
        const test::RfflLayout written = test::rfflLayout(expected);
        faults::failReadsFrom(target, c.fromSecondSound ? written.dataPos[1] : 0, true);
        const EditorDocument unsaved = f.doc;

        try {
            saveDocument(f.doc, target, {}, 0);
            ADD_FAILURE() << c.what << ": the read-back did not fail";
        } catch (const IoError& e) {
            EXPECT_EQ(e.message, std::error_code(EIO, std::generic_category()).message()) << c.what;
        }
        EXPECT_EQ(f.d.read(target.substr(f.d.path().size() + 1)), written.bytes) << c.what;

        // Every row and cell as the user left them, marked, saving enabled, the path box kept.
        EXPECT_EQ(f.doc.rows.size(), unsaved.rows.size()) << c.what;
        for (std::size_t i = 0; i < unsaved.rows.size() && i < f.doc.rows.size(); ++i)
            for (int col = 0; col < 6; ++col) EXPECT_EQ(f.doc.rows[i].cell(col), unsaved.rows[i].cell(col)) << c.what;
        EXPECT_EQ(f.doc.title(), kEditorTitlePrefix + target + "*") << c.what;
        EXPECT_TRUE(f.doc.savingEnabled) << c.what;
        EXPECT_EQ(f.doc.fflpathbox, "Typed") << c.what;
        EXPECT_EQ(f.doc.fflpath, unsaved.fflpath) << c.what;
        EXPECT_EQ(f.doc.saveFileName, target) << c.what;

        // With the disk well again, the next Save writes every sound, from the written file.
        faults::disarm();
        EXPECT_EQ(saveDocument(f.doc, f.doc.saveFileName, {}, 0), "") << c.what;
        EXPECT_EQ(f.d.read(target.substr(f.d.path().size() + 1)), written.bytes) << c.what;
        EXPECT_FALSE(f.doc.HasUnsavedMark()) << c.what;
        EXPECT_EQ(f.doc.rows.size(), 4u) << c.what;
    }
}

TEST(EditorSource, ReadBackListingOtherSoundsKeepsTheDocument) {
    // Saved under the name COMMON.FFL, the file is read back by the other walker, which
    // lists something else than the two sounds written.
    TempDir d;
    EditorDocument doc;
    for (const char* name : {"a.wav", "b.wav"}) {
        const std::string wav = d.write(std::string("wavs/") + name, wavBytes(22050, 1, 16, 200));
        doc.examineWav(wav);
        doc.addWavRow(wav);
    }
    const EditorDocument unsaved = doc;
    const std::string target = d.file("out/COMMON.FFL");
    d.mkdir("out");
    EXPECT_EQ(saveDocument(doc, target, {}, 0),
              target + " was saved, but it lists its sounds differently when read back. The editor keeps the document as it was.");
    EXPECT_EQ(doc.rows, unsaved.rows);
    EXPECT_EQ(doc.title(), kEditorTitlePrefix + target + "*");
    EXPECT_TRUE(doc.savingEnabled);
}

TEST(EditorSource, FailedLoadKeepsTheRowsReadMarked) {
    struct Case {
        const char* what;
        bool fromSecondSound;
        std::size_t rows;
        const char* pathBox;
    };
    const Case cases[] = {
        {"second sound unreadable", true, 1, "Colony"},
        {"nothing readable", false, 0, "MyLevel"},
    };
    for (const Case& c : cases) {
        Disarm disarm;
        TempDir d;
        const test::RfflLayout layout = test::rfflLayout(kColony);
        const std::string path = d.write("colony.ffl", layout.bytes);
        faults::failReadsFrom(path, c.fromSecondSound ? layout.dataPos[1] : 0);
        EditorDocument doc;
        EXPECT_THROW(loadIntoDocument(doc, path, {}, 0), IoError) << c.what;
        EXPECT_EQ(doc.rows.size(), c.rows) << c.what;
        EXPECT_EQ(doc.fflpathbox, c.pathBox) << c.what;
        EXPECT_EQ(doc.title(), kEditorTitlePrefix + path + (c.rows ? "*" : "")) << c.what;
        EXPECT_EQ(doc.savingEnabled, c.rows > 0) << c.what;
        // A part of the file must not go back over the whole of it without the user naming it.
        if (c.rows) {
            EXPECT_EQ(saveTarget(doc), SaveTarget::AskForName) << c.what;
        }
    }
}

TEST(EditorSource, WriteConcernsTheRowsOnlyWhenItIsTheirFile) {
    Fixture f;
    const std::string other = f.d.write("fastfile/other.ffl", test::rfflBytes(kColony));
    const std::string folder = f.d.path() + "/fastfile";
    struct Case {
        const char* what;
        std::string written;
        bool concerns;
    };
    const Case cases[] = {
        {"the loaded file", f.source, true},
        {"the loaded file, spelled with . and ..", folder + "/./../fastfile/colony.ffl", true},
        {"the loaded file through a second slash", folder + "//colony.ffl", true},
        {"another fast file of the folder", other, false},
        {"a file of another name that does not exist", folder + "/gone.ffl", false},
        {"nothing named", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(rowsReadFrom(f.doc, c.written), c.concerns) << c.what;

    // The current file gone (renamed away by a failed write): its name still says which it was.
    fs::rename(f.source, folder + "/moved.ffl");
    EXPECT_TRUE(rowsReadFrom(f.doc, f.source));
    EXPECT_TRUE(rowsReadFrom(f.doc, folder + "/./colony.ffl"));
    EXPECT_FALSE(rowsReadFrom(f.doc, folder + "/moved.ffl"));

    // Rows that are all WAV files from disk read nothing from any fast file.
    EditorDocument wavsOnly;
    wavsOnly.NewDocument();
    const std::string wav = f.d.write("wavs/only.wav", f.added);
    wavsOnly.examineWav(wav);
    wavsOnly.addWavRow(wav);
    wavsOnly.currentFileName = f.source;
    EXPECT_FALSE(rowsReadFrom(wavsOnly, f.source));
}
