/*
 * Drives a GameSession over fast files written into a temporary folder and checks what it tells
 * its listeners and what state it keeps. SessionFixture points the session at its fast-file folder
 * and registers a Recorder, which turns every listener call into a line, so tests compare whole
 * ordered event lists. The tests cover opening RFFL and COMMON.FFL files, reloading after an
 * outside change, imports and restores that write the open file, refusals and part-way read
 * errors. They also cover the FFINFO.TXT catalogue and the patch table.
 */
#include "editor/document.hpp"
#include "editor/loader.hpp"
#include "fastfile/catalogue.hpp"
#include "game/gamesession.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/ordinaryuser.hpp"
#include "tests/support/prerequisite.hpp"
#include "tests/support/tempdir.hpp"
#include "tests/support/wavgen.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace yp;
using namespace yp::test;

namespace {

// Everything a listener is told, one line per event, in order.
struct Recorder : SessionListener {
    // events keeps the calls in the order made. Log lines, listed records and written paths are
    // kept apart so each can be compared whole.
    std::vector<std::string> events;
    std::vector<std::string> log;
    std::vector<WavRec> listed;
    std::vector<std::string> written;

    void foldersChanged() override { events.push_back("folders"); }
    void catalogueChanged() override { events.push_back("catalogue"); }
    void logLine(const std::string& line) override { log.push_back(line); }
    void openStarted(const std::string& path) override { events.push_back("openStarted " + path); }
    void listingStarted(const SessionListing& l) override {
        events.push_back("started " + l.shownName + " " + std::to_string(l.count));
    }
    void soundListed(const WavRec& rec, std::size_t index) override {
        events.push_back("sound " + std::to_string(index));
        listed.push_back(rec);
    }
    void listingFinished(const SessionListing& l) override { events.push_back("finished " + l.description); }
    void viewReset() override { events.push_back("reset"); }
    void patchChanged() override { events.push_back("patch"); }
    void fastFileWritten(const std::string& path) override { written.push_back(path); }
};

// Internal path of the test level. RFFL entries are named kLevel, a backslash and a file name, and
// the listing splits them back into this path and the bare name.
constexpr const char* kLevel = "sound\\Env\\MyLevel";

// Two sounds of one level: what the RFFL reader is to find in them, worked out from where the
// builder put each name and each sound.
struct TwoSounds {
    std::vector<FflEntry> entries{{std::string(kLevel) + "\\drip.wav", wavBytes(22050, 2, 16, 100)},
                                  {std::string(kLevel) + "\\roar.wav", wavBytes(8000, 1, 8, 37)}};
    RfflLayout layout = rfflLayout(entries);

    std::vector<WavRec> recs() const {
        std::vector<WavRec> out;
        const char* names[] = {"drip.wav", "roar.wav"};
        for (std::size_t i = 0; i < entries.size(); ++i)
            out.push_back({names[i], layout.dataPos[i], std::int32_t(entries[i].data.size()), layout.namePos[i] - 4, kLevel});
        return out;
    }
};

// Members are built in order, so dir exists before the fastfile folder is made inside it.
struct SessionFixture {
    TempDir dir;
    std::string fastfile = dir.mkdir("fastfile");
    GameSession session;
    Recorder recorder;

    SessionFixture() {
        session.setFastFileFolder(fastfile);
        session.addListener(&recorder);
    }
    // The destructor body runs before any member is destroyed, so the recorder is removed while
    // both it and the session still exist.
    ~SessionFixture() { session.removeListener(&recorder); }

    std::string write(const std::string& name, const std::string& bytes) const { return dir.write("fastfile/" + name, bytes); }
};

// Two records of different lengths and encodings. Their names are 8 and 7 characters, which the
// offset arithmetic below counts with their NULs.
std::vector<CommonRecord> twoCommonRecords() {
    return {{"door.wav", wavBytes(11025, 1, 16, 50)}, {"gun.wav", wavBytes(22050, 1, 8, 21)}};
}

// A successful open sends openStarted, started, one sound line per record, and finished with the
// level's last path part as description, in that order. It then selects the first sound and
// records the file's identity, so changedOnDisk is false at once.
TEST(GameSession, OpenListsASoundFastFileSoundBySound) {
    SessionFixture f;
    const TwoSounds two;
    const std::string path = f.write("Snd12.ffl", two.layout.bytes);

    f.session.open(path);

    EXPECT_EQ(f.recorder.events, (std::vector<std::string>{"openStarted " + path, "started Snd12.ffl 2", "sound 0",
                                                           "sound 1", "finished MyLevel"}));
    EXPECT_EQ(f.recorder.listed, two.recs());
    EXPECT_EQ(f.recorder.log,
              (std::vector<std::string>{"Attempting to open " + path, "File Id = RFFL", "Is A Fast File"}));
    const SessionListing& l = f.session.listing();
    EXPECT_EQ(l.wavrec, two.recs());
    EXPECT_EQ(l.kind, FastFileKind::Sound);
    EXPECT_TRUE(l.complete);
    EXPECT_EQ(l.identity, files::identityOf(path));
    EXPECT_TRUE(f.session.isOpen());
    EXPECT_EQ(f.session.openPath(), path);
    EXPECT_EQ(f.session.selected(), std::optional<std::size_t>(0));
    EXPECT_FALSE(f.session.changedOnDisk());
}

// COMMON.FFL fills a fixed table of 136 records. listed and count say how many were read, and
// records past them stay default. The shown name is Common.ffl whatever the case on disk.
TEST(GameSession, OpenListsCommonFflIntoItsTableOf136) {
    SessionFixture f;
    const std::vector<CommonRecord> records = twoCommonRecords();
    const std::string path = f.write("common.FFL", commonBytes(records));

    f.session.open(path);

    // Each sound starts right after its name's NUL; two leading bytes and a 2-byte separator.
    const std::int32_t first = 2 + 9;
    // Before the second sound come door.wav's data, the 2-byte separator, and "gun.wav" with its
    // NUL (8 bytes).
    const std::int32_t second = first + std::int32_t(records[0].data.size()) + 2 + 8;
    const SessionListing& l = f.session.listing();
    EXPECT_EQ(l.kind, FastFileKind::Common);
    ASSERT_EQ(l.wavrec.size(), std::size_t(136));
    EXPECT_EQ(l.wavrec[0], (WavRec{"door.wav", first, std::int32_t(records[0].data.size()), 0, ""}));
    EXPECT_EQ(l.wavrec[1], (WavRec{"gun.wav", second, std::int32_t(records[1].data.size()), 0, ""}));
    EXPECT_EQ(l.wavrec[2], WavRec{});
    EXPECT_EQ(l.listed, std::size_t(2));
    EXPECT_EQ(l.shownName, "Common.ffl");
    EXPECT_EQ(l.description, "Common Sounds");
    EXPECT_EQ(l.count, 2);
    EXPECT_EQ(f.session.selected(), std::optional<std::size_t>(0));
    EXPECT_EQ(f.recorder.log, (std::vector<std::string>{"Attempting to open " + path, "Common.ffl"}));
}

// The trailing bytes have no NUL, so the file ends inside a third name. The two whole sounds stay
// listed and the flag is set, but no sound is selected.
TEST(GameSession, CommonFflEndingInsideANameSelectsNothing) {
    SessionFixture f;
    const std::string path = f.write("COMMON.FFL", commonBytes(twoCommonRecords()) + "half");
    f.session.open(path);
    EXPECT_TRUE(f.session.listing().endedInsideName);
    EXPECT_EQ(f.session.listing().listed, std::size_t(2));
    EXPECT_EQ(f.session.selected(), std::nullopt);
}

// The game's verdict comes with the listing, one per sound read and in its order (COMMON.FFL's
// empty records after its last sound are none), and with a sound's details.
TEST(GameSession, ListingAndDetailsSayWhichSoundsTheGameWillNotPlay) {
    const std::string floatWav = makeWav({.seconds = 0.01, .encoding = Encoding::Float32});
    const std::string floatReason = "32-bit float samples; the game plays 8- or 16-bit PCM";
    const std::string ready = wavBytes(22050, 1, 16, 100);
    for (const bool common : {false, true}) {
        SCOPED_TRACE(common ? "COMMON.FFL" : "RFFL");
        SessionFixture f;
        const std::string path =
            common ? f.write("COMMON.FFL", commonBytes({{"float.wav", floatWav}, {"ready.wav", ready}}))
                   : f.write("Snd12.ffl", rfflBytes({{std::string(kLevel) + "\\float.wav", floatWav},
                                                     {std::string(kLevel) + "\\ready.wav", ready}}));
        f.session.open(path);
        const std::vector<gameready::Verdict>& verdicts = f.session.listing().verdicts;
        ASSERT_EQ(verdicts.size(), std::size_t(2));
        EXPECT_EQ(verdicts[0].reasons, std::vector<std::string>{floatReason});
        EXPECT_TRUE(verdicts[1].ready());
        EXPECT_EQ(f.session.soundDetails(0).verdict.reasons, std::vector<std::string>{floatReason});
        EXPECT_TRUE(f.session.soundDetails(1).verdict.ready());
    }
}

// changedOnDisk compares the identity taken at open with the file now on the path. Rewriting the
// file with other bytes sets it, and reload lists the file again and clears it. A path with no
// file sets it too.
TEST(GameSession, ReloadAfterAnOutsideChangeListsTheNewFile) {
    SessionFixture f;
    const TwoSounds two;
    const std::string path = f.write("Snd12.ffl", two.layout.bytes);
    f.session.open(path);
    ASSERT_FALSE(f.session.changedOnDisk());

    // Another program puts a longer first sound in place of the file.
    std::vector<FflEntry> changed = two.entries;
    // 900 frames in place of 100 lengthen the first sound, so the second sound's offset in the new
    // layout moves.
    changed[0].data = wavBytes(22050, 2, 16, 900);
    const RfflLayout layout = rfflLayout(changed);
    f.write("Snd12.ffl", layout.bytes);
    EXPECT_TRUE(f.session.changedOnDisk());

    f.session.reload();
    EXPECT_FALSE(f.session.changedOnDisk());
    EXPECT_EQ(f.session.listing().identity, files::identityOf(path));
    ASSERT_EQ(f.session.listing().wavrec.size(), std::size_t(2));
    EXPECT_EQ(f.session.listing().wavrec[0].length, std::int32_t(changed[0].data.size()));
    EXPECT_EQ(f.session.listing().wavrec[1].offset, layout.dataPos[1]);

    // A file that disappears is not the file listed either.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    EXPECT_TRUE(f.session.changedOnDisk());
}

// A listener holding a document read from the open fast file, as the editor does: told of the
// write, it can no longer save from its rows, and re-bases them on the new file.
struct EditorLike : SessionListener {
    EditorDocument doc;
    std::string path;
    bool refusedStaleSave = false;

    // Only writes of the document's own file matter. checkEntrySources throws SourceChanged once
    // the rows no longer match the file on disk. The listener notes that and reloads the document
    // from the written file.
    void fastFileWritten(const std::string& written) override {
        if (written != path) return;
        try {
            doc.checkEntrySources();
        } catch (const SourceChanged&) {
            refusedStaleSave = true;
            loadIntoDocument(doc, path, {}, 0);
        }
    }
};

TEST(GameSession, ImportTellsAListenerHoldingADocumentOfTheSameFile) {
    SessionFixture f;
    const TwoSounds two;
    const std::string path = f.write("Snd12.ffl", two.layout.bytes);
    f.session.open(path);
    EditorLike editor;
    editor.path = path;
    loadIntoDocument(editor.doc, path, {}, 0);
    f.session.addListener(&editor);

    const std::string wav = wavBytes(11025, 1, 16, 400);
    const std::string wavPath = f.dir.write("new.wav", wav);
    // Import replaces the selected sound, here the first, with the WAV returned by the chooseWav
    // hook.
    f.session.select(0);
    importer::ImportHooks hooks;
    hooks.chooseWav = [&] { return std::optional<std::string>(wavPath); };
    const importer::ImportResult result = f.session.importWav(hooks);
    // Removed while the editor, declared after the fixture and destroyed before it, is still
    // alive.
    f.session.removeListener(&editor);

    ASSERT_EQ(result.outcome, importer::ImportOutcome::Imported);
    EXPECT_EQ(f.recorder.written, std::vector<std::string>{path});
    EXPECT_TRUE(editor.refusedStaleSave);
    // The re-based rows are where the rebuilt file has its sounds: the second one moved by the
    // difference in length of the first.
    ASSERT_EQ(editor.doc.rows.size(), std::size_t(2));
    // Only the first sound changed length, so the second moves by the new length minus the old
    // one, e.g. later by exactly the extra bytes.
    const std::int32_t moved = std::int32_t(wav.size()) - std::int32_t(two.entries[0].data.size());
    EXPECT_EQ(editor.doc.rows[0].wav.entrylength, std::int32_t(wav.size()));
    EXPECT_EQ(editor.doc.rows[1].wav.entryoffset, two.layout.dataPos[1] + moved);
    EXPECT_NO_THROW(editor.doc.checkEntrySources());
    // The session lists the file it wrote again on its own: no window reopens it by hand.
    EXPECT_FALSE(f.session.changedOnDisk());
    EXPECT_EQ(f.session.listing().wavrec[1].offset, two.layout.dataPos[1] + moved);
}

// A missing file is refused before any listener is told, not even with openStarted, and the
// session keeps no path.
TEST(GameSessionFailure, MissingFileIsRefusedAndChangesNothing) {
    SessionFixture f;
    const std::string missing = f.fastfile + "/nothere.ffl";
    try {
        f.session.open(missing);
        FAIL() << "opened a missing file";
    } catch (const Refused& e) {
        EXPECT_STREQ(e.what(), kMissingFastFile);
    }
    EXPECT_TRUE(f.session.openPath().empty());
    EXPECT_FALSE(f.session.isOpen());
    EXPECT_TRUE(f.recorder.events.empty());
}

// A file the reader refuses still starts an open and resets the view. Afterwards the session is
// not open, nothing is selected and openPath is the refused file, yet the listing keeps the good
// file's records.
TEST(GameSessionFailure, RefusedFileResetsTheViewAndKeepsThePreviousRecords) {
    const TwoSounds two;
    struct Case { const char* what; RfflOptions options; rffl::Refusal reason; const char* logLine; };
    // Each row changes one header field of otherwise good bytes: magic RIFF gives NotFastFile,
    // kind 'g' gives GraphicsFastFile and kind 'S' gives UnknownKind.
    const Case cases[] = {
        {"not a fast file", {.magic = "RIFF"}, rffl::Refusal::NotFastFile, "Is Not Fast File"},
        {"graphics", {.kind = 'g'}, rffl::Refusal::GraphicsFastFile, "Is Not SOUND Fast File"},
        {"unknown kind", {.kind = 'S'}, rffl::Refusal::UnknownKind, "Is Not SOUND Fast File"},
    };
    for (const Case& c : cases) {
        SessionFixture f;
        f.session.open(f.write("Good.ffl", two.layout.bytes));
        const std::string bad = f.write("Bad.ffl", rfflBytes(two.entries, c.options));
        // Cleared after the good open so only the refused open's events and log remain.
        f.recorder.events.clear();
        f.recorder.log.clear();
        try {
            f.session.open(bad);
            ADD_FAILURE() << c.what << ": not refused";
        } catch (const FastFileRefused& e) {
            EXPECT_EQ(e.reason, c.reason) << c.what;
            EXPECT_STREQ(e.what(), rffl::refusalMessage(c.reason)) << c.what;
        }
        EXPECT_EQ(f.recorder.events, (std::vector<std::string>{"openStarted " + bad, "reset"})) << c.what;
        EXPECT_EQ(f.recorder.log.back(), c.logLine) << c.what;
        EXPECT_FALSE(f.session.isOpen()) << c.what;
        EXPECT_EQ(f.session.selected(), std::nullopt) << c.what;
        EXPECT_EQ(f.session.openPath(), bad) << c.what;
        EXPECT_EQ(f.session.listing().wavrec, two.recs()) << c.what;
    }
}

// A read error part-way keeps the sounds already read and leaves the session open with an
// incomplete listing, with count 3 from the header. finished is never sent, and unlike a refusal
// the session stays open.
TEST(GameSessionFailure, ReadErrorMidListingKeepsTheSoundsRead) {
    SessionFixture f;
    const TwoSounds two;
    // The header promises a third sound that the file does not hold: its name is searched for
    // up to the end of the file.
    const std::string path = f.write("Short.ffl", rfflBytes(two.entries, {.count = 3}));
    EXPECT_THROW(f.session.open(path), IoError);
    EXPECT_EQ(f.recorder.listed, two.recs());
    EXPECT_EQ(f.recorder.events.back(), "sound 1");  // never finished
    EXPECT_TRUE(f.session.isOpen());
    EXPECT_FALSE(f.session.listing().complete);
    EXPECT_EQ(f.session.listing().wavrec, two.recs());
    EXPECT_EQ(f.session.listing().count, 3);
}

// Both refusals come before the chooseWav hook is asked and before anything is written. The fast
// file's bytes are unchanged and the folder holds no other file.
TEST(GameSessionFailure, ImportPreconditionsRefuseWithoutWriting) {
    SessionFixture f;
    const TwoSounds two;
    const std::string path = f.write("Snd12.ffl", two.layout.bytes);
    bool asked = false;
    importer::ImportHooks hooks;
    hooks.chooseWav = [&] {
        asked = true;
        return std::optional<std::string>();
    };

    // Nothing open and nothing selected.
    EXPECT_EQ(f.session.importWav(hooks).outcome, importer::ImportOutcome::NoWavSelected);

    // A sound still selected after the view was reset: no fast file is open.
    f.session.open(path);
    f.session.resetView();
    f.session.select(1);
    const importer::ImportResult noFile = f.session.importWav(hooks);
    EXPECT_EQ(noFile.outcome, importer::ImportOutcome::NoFastFileOpen);
    EXPECT_EQ(noFile.message, importer::kNoFastFileOpen);

    EXPECT_FALSE(asked);
    EXPECT_TRUE(f.recorder.written.empty());
    EXPECT_EQ(f.dir.read("fastfile/Snd12.ffl"), two.layout.bytes);
    EXPECT_EQ(files::listDir(f.fastfile), std::vector<std::string>{"Snd12.ffl"});
}

// Index 2 is past the two sounds, so nothing is selected, there is no selected record and
// soundDetails refuses.
TEST(GameSessionFailure, SelectingOutsideTheListingSelectsNothing) {
    SessionFixture f;
    f.session.open(f.write("Snd12.ffl", TwoSounds().layout.bytes));
    f.session.select(2);
    EXPECT_EQ(f.session.selected(), std::nullopt);
    EXPECT_EQ(f.session.selectedRecord(), nullptr);
    EXPECT_THROW(f.session.soundDetails(2), Refused);
}

// soundDetails reads the sound from the file on disk at its listed offset, after the open. Cutting
// the file 26 bytes into the second sound makes it fail, carrying only the lines read so far.
TEST(GameSessionFailure, DetailsKeepTheLinesReadBeforeAFailedRead) {
    SessionFixture f;
    const TwoSounds two;
    const std::string path = f.write("Snd12.ffl", two.layout.bytes);
    f.session.open(path);
    const SoundDetails whole = f.session.soundDetails(0);
    EXPECT_EQ(whole.lines, (std::vector<std::string>{"YES", "22050 Hz", "2 Stereo", "16 bit"}));
    EXPECT_EQ(whole.name, "drip.wav");
    EXPECT_EQ(whole.path, kLevel);
    EXPECT_EQ(whole.length, std::int32_t(two.entries[0].data.size()));

    // Cut inside the second sound's sample rate: the format tag was read, the rest was not.
    f.write("Snd12.ffl", two.layout.bytes.substr(0, std::size_t(two.layout.dataPos[1]) + 26));
    try {
        f.session.soundDetails(1);
        FAIL() << "read past the end";
    } catch (const wavinfo::WavInfoError& e) {
        EXPECT_EQ(e.lines, std::vector<std::string>{"YES"});
    }
}

// Restoring tells listeners of a write only when a file was written. An empty choice gives
// NoneSelected and a missing backup throws Refused, and neither writes. Snd12.bak is copied over
// Snd12.ffl in the same folder, and that path is sent once.
TEST(GameSessionFailure, RestoreReportsAndTellsOnlyOfAFileWritten) {
    SessionFixture f;
    const std::string ffl = f.write("Snd12.ffl", "new");

    EXPECT_EQ(f.session.restoreBackup("").outcome, backup::RestoreOutcome::NoneSelected);
    try {
        f.session.restoreBackup(f.fastfile + "/Gone.bak");
        FAIL() << "a missing backup was restored";
    } catch (const Refused& e) {
        EXPECT_STREQ(e.what(), backup::kCouldNotRestore);
    }
    EXPECT_TRUE(f.recorder.written.empty());

    const std::string old = rfflBytes({{"sound\\A\\a.wav", wavBytes(22050, 1, 16, 100)}});
    const std::string bak = f.write("Snd12.bak", old);
    const backup::RestoreResult restored = f.session.restoreBackup(bak);
    ASSERT_EQ(restored.outcome, backup::RestoreOutcome::Restored);
    EXPECT_EQ(f.recorder.written, std::vector<std::string>{restored.restoredPath});
    EXPECT_EQ(f.dir.read("fastfile/Snd12.ffl"), old);
    EXPECT_EQ(restored.restoredPath, ffl);
}

EditorDocument savedDocument(const std::string& path, const std::string& internalPath) {
    EditorDocument doc;
    doc.untitled = false;
    doc.currentFileName = path;
    doc.fflpath = internalPath;
    return doc;
}

// With no catalogue loaded, registration is refused before any message or question, and the folder
// and catalogue stay as they were.
TEST(GameSessionFailure, RegistrationWithoutACatalogueWritesNothing) {
    SessionFixture f;
    const std::string path = f.write("New.ffl", rfflBytes({}));
    std::vector<std::string> messages;
    RegistrationUi ui;
    ui.message = [&](const std::string& m) { messages.push_back(m); };
    ui.ask = [](const std::string&) { return true; };

    try {
        f.session.registerFastFile(savedDocument(path, "sound\\Env\\New"), ui);
        FAIL() << "registered without a catalogue";
    } catch (const Refused& e) {
        EXPECT_STREQ(e.what(), kCatalogueMissing);
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(files::listDir(f.fastfile), std::vector<std::string>{"New.ffl"});
    EXPECT_TRUE(f.session.catalogue().empty());
}

// Registration appends "internal;file" with CRLF after the existing lines, keeping graphics lines
// in the file. It then reloads the catalogue, which holds only sound lines, and the only event is
// catalogue. ui.message fails the test, so success shows no message.
TEST(GameSession, RegistrationWritesTheLineAndReloadsTheCatalogue) {
    SessionFixture f;
    f.write("FFINFO.TXT", "graphics\\Env\\A;A.ffl\r\nsound\\Env\\Old;Old.ffl\r\n");
    f.session.loadCatalogue();
    const std::string path = f.write("New.ffl", rfflBytes({}));
    RegistrationUi ui;
    ui.message = [](const std::string& m) { ADD_FAILURE() << m; };
    ui.ask = [](const std::string&) { return true; };
    f.recorder.events.clear();

    EXPECT_TRUE(f.session.registerFastFile(savedDocument(path, "sound\\Env\\New"), ui));
    EXPECT_EQ(f.session.catalogue(),
              (std::vector<FflUp>{{"sound\\Env\\Old", "Old.ffl"}, {"sound\\Env\\New", "New.ffl"}}));
    EXPECT_EQ(f.recorder.events, std::vector<std::string>{"catalogue"});
    EXPECT_EQ(f.dir.read("fastfile/FFINFO.TXT"),
              "graphics\\Env\\A;A.ffl\r\nsound\\Env\\Old;Old.ffl\r\nsound\\Env\\New;New.ffl\r\n");
}

// The catalogue is found under a lower-case file name. Blank and graphics lines are dropped and
// the sound prefix matches in any case. Each line is split at its first ';', so "SOUND\X;x;y.ffl"
// gives the file x;y.ffl.
TEST(GameSession, CatalogueHoldsExactlyItsSoundLines) {
    SessionFixture f;
    f.write("ffinfo.txt", "graphics\\Env\\A;A.ffl\r\nsound\\Env\\B;B.ffl\r\n\r\nSOUND\\X;x;y.ffl\r\n");
    f.session.loadCatalogue();
    EXPECT_FALSE(f.session.catalogueMissing());
    EXPECT_EQ(f.session.catalogue(), (std::vector<FflUp>{{"sound\\Env\\B", "B.ffl"}, {"SOUND\\X", "x;y.ffl"}}));
    EXPECT_EQ(f.session.catalogueCount(), 2);
}

// An unreadable catalogue throws IoError, keeps the entries read before and is not called missing.
// Mode 0 alone does not stop a process that may read any file, so the test runs as an ordinary
// user or stops as a missing prerequisite.
TEST(GameSessionFailure, UnreadableCatalogueKeepsTheEntriesReadBefore) {
    SessionFixture f;
    f.write("FFINFO.TXT", "sound\\Env\\B;B.ffl\r\n");
    f.session.loadCatalogue();
    ASSERT_EQ(f.session.catalogueCount(), 1);

    // A catalogue that is there but cannot be read, root included once it keeps to the bits.
    const std::string catalogue = f.fastfile + "/FFINFO.TXT";
    ASSERT_EQ(::chmod(catalogue.c_str(), 0), 0);
    AsOrdinaryUser user;
    if (!user.effective())
        YOWLPAD_PREREQUISITE_MISSING("this process reads any file (root that may not put its capabilities aside)");
    EXPECT_THROW(f.session.loadCatalogue(), IoError);
    EXPECT_EQ(f.session.catalogueCount(), 1);
    EXPECT_FALSE(f.session.catalogueMissing());
}

// A missing catalogue raises no error: the entries are emptied and catalogueMissing is set.
TEST(GameSessionFailure, MissingCatalogueIsSaidAndEmptiesTheEntries) {
    SessionFixture f;
    f.write("FFINFO.TXT", "sound\\Env\\B;B.ffl\r\n");
    f.session.loadCatalogue();
    ASSERT_EQ(f.session.catalogueCount(), 1);
    ASSERT_FALSE(f.session.catalogueMissing());

    // No catalogue at all: no entries, and the session says it is missing.
    const std::string catalogue = f.fastfile + "/FFINFO.TXT";
    ASSERT_EQ(::unlink(catalogue.c_str()), 0);
    f.session.loadCatalogue();
    EXPECT_TRUE(f.session.catalogueMissing());
    EXPECT_TRUE(f.session.catalogue().empty());
}

// Each append and remove tells listeners "patch", and removing index 1 leaves the first member in
// slot 0. Once the table is full, an append throws Refused, leaves the count at kSlots and tells
// no one.
TEST(GameSession, PatchMembersAreToldAndAFullPatchRefuses) {
    SessionFixture f;
    const PatchR member{"a.wav", 1, "roar.wav", "SND12.FFL"};
    f.session.appendPatchMember("/w/a.wav", member);
    f.session.appendPatchMember("/w/b.wav", {"b.wav", 0, "drip.wav", "COMMON.FFL"});
    f.session.removePatchMember(1);
    EXPECT_EQ(f.recorder.events, (std::vector<std::string>{"patch", "patch", "patch"}));
    EXPECT_EQ(f.session.patch().count(), std::size_t(1));
    EXPECT_EQ(f.session.patch().slot(0), member);

    while (!f.session.patch().full()) f.session.appendPatchMember("/w/a.wav", member);
    f.recorder.events.clear();
    EXPECT_THROW(f.session.appendPatchMember("/w/c.wav", member), Refused);
    EXPECT_EQ(f.session.patch().count(), PatchTable::kSlots);
    EXPECT_TRUE(f.recorder.events.empty());
}

} // namespace
