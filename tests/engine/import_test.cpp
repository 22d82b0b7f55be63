/*
 * Exercises importer::importWav, which replaces one sound of a sound fast file or a COMMON.FFL
 * with a chosen WAV and rebuilds the file around it. Each test builds the fast file in a temporary
 * folder with the fflbuilder helpers and makes a request for a selected line. It then drives the
 * import through hooks that record the log, record every yes/no question, and return the WAV the
 * file dialog would give. Results are compared byte for byte with the same file built directly
 * around the new sound, and the entry table is read back to check offsets and sizes. Further tests
 * cover refusals, backups, permissions, damaged and foreign layouts, and a fault injected at each
 * step in turn; each checks that the fast file is either unchanged or finished and that no tmp.ffl
 * remains.
 */
#include "fastfile/commonffl.hpp"
#include "fastfile/rffl.hpp"
#include "sound/importer.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/importrequest.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace yp;
using namespace yp::test;
using importer::ImportOutcome;

namespace {

// Four sounds of different sizes and contents, as a sound fast file or as COMMON.FFL.
std::vector<std::string> sampleSounds() {
    // Different rates, lengths and fill bytes make every sound distinct, so a sound written to the
    // wrong place or cut at the wrong length shows up in a byte comparison.
    return {wavBytes({.rate = 8000, .dataLength = 300, .fill = 'a'}),
            wavBytes({.rate = 11025, .dataLength = 5000, .fill = 'b'}),
            wavBytes({.rate = 22050, .channels = 2, .dataLength = 120, .fill = 'c'}),
            wavBytes({.rate = 44100, .dataLength = 2000, .fill = 'd'})};
}

RfflLayout rfflLayoutWith(const std::vector<std::string>& sounds) {
    return rfflLayout(namedEntries(sounds, [](std::size_t i) {
        // The i-th name gets i extra 'x's in its folder (Level\s0.wav, Levelx\s1.wav,
        // Levelxx\s2.wav), so names differ in width and entries start at uneven positions in the
        // table.
        return "sound\\Env\\Level" + std::string(i, 'x') + "\\s" + std::to_string(i) + ".wav";
    }));
}

std::string rfflWith(const std::vector<std::string>& sounds) { return rfflLayoutWith(sounds).bytes; }

// Records are named 0c.wav, 1c.wav and so on; only the last gets `lastSeparator`, which decides
// whether the file already ends in FF FF. The list must not be empty, since records.back() is
// called.
std::string commonWith(const std::vector<std::string>& sounds, const std::string& lastSeparator) {
    std::vector<CommonRecord> records;
    for (std::size_t i = 0; i < sounds.size(); ++i) records.push_back({std::to_string(i) + "c.wav", sounds[i]});
    records.back().separator = lastSeparator;
    return commonBytes(records);
}

// Appends the two FF bytes that the import adds at the end of a COMMON.FFL that does not already
// end in them.
std::string withEndMarker(std::string bytes) {
    bytes.append(2, '\xFF');
    return bytes;
}

// Reads the sound list back through whichever reader matches the file's kind.
std::vector<WavRec> listed(const std::string& path) {
    if (commonffl::isCommonFfl(path)) return commonffl::readCommonFfl(path).recs;
    return rffl::readFastFile(path).recs;
}

struct ImportRun {
    importer::ImportResult result;
    std::vector<std::string> log;
    std::vector<std::string> questions;
};

// Drives one import: `wav` is what the file dialog returns (nullopt for a cancelled dialog), and
// every yes/no question is recorded and answered with `answerYes`. The default is false, so a test
// that expects no questions still sees any that come.
ImportRun runImport(const importer::ImportRequest& request, std::optional<std::string> wav, bool answerYes = false) {
    ImportRun run;
    importer::ImportHooks hooks;
    hooks.log = [&](const std::string& line) { run.log.push_back(line); };
    hooks.askProceed = [&](const std::string& q) {
        run.questions.push_back(q);
        return answerYes;
    };
    hooks.chooseWav = [wav] { return wav; };
    run.result = importer::importWav(request, hooks);
    return run;
}

// Reads the signed little-endian 32-bit field at `pos`; the caller keeps pos + 4 within the bytes.
std::int32_t fieldAt(const std::string& bytes, std::int64_t pos) {
    return readLE32(reinterpret_cast<const unsigned char*>(bytes.data() + pos));
}

} // namespace

TEST(Import, RebuildsTheFastFileAroundTheNewSound) {
    const auto sounds = sampleSounds();
    const std::string larger = wavBytes({.rate = 16000, .dataLength = 9000, .fill = 'L'});
    const std::string smaller = wavBytes({.rate = 16000, .dataLength = 10, .fill = 'S'});
    struct Case {
        const char* what;
        bool common;
        std::size_t index;
        std::string wav;
        std::string lastSeparator; // COMMON.FFL only
    };
    // Covers both ends and a middle sound, with larger and smaller WAVs. For COMMON.FFL it covers
    // the three ways the last record can end: FF FF, two zero bytes, and FF then zero.
    const std::vector<Case> cases = {
        {"larger WAV over a middle sound", false, 1, larger, ""},
        {"smaller WAV over a middle sound", false, 1, smaller, ""},
        {"first sound", false, 0, larger, ""},
        {"last sound", false, 3, smaller, ""},
        {"COMMON.FFL ending in FF FF", true, 1, larger, "\xFF\xFF"},
        {"COMMON.FFL without FF FF, last sound", true, 3, smaller, std::string("\0\0", 2)},
        {"COMMON.FFL without FF FF, first sound", true, 0, larger, std::string("\xFF\x00", 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        const std::string dir = d.mkdir("fastfile");
        const std::string fileName = c.common ? "COMMON.FFL" : "SND12.FFL";
        const std::string before = c.common ? commonWith(sounds, c.lastSeparator) : rfflWith(sounds);
        const std::string ffl = d.write("fastfile/" + fileName, before);
        const std::string wav = d.write("sounds/roar.wav", c.wav);

        // The expected result is the fast file built fresh from the same sounds, with the selected
        // one swapped.
        auto replaced = sounds;
        replaced[c.index] = c.wav;
        // COMMON.FFL keeps its bytes and gains FF FF at its end unless it ends in FF FF already.
        const std::string expected = !c.common ? rfflWith(replaced)
                                     : c.lastSeparator == "\xFF\xFF" ? commonWith(replaced, c.lastSeparator)
                                                                      : withEndMarker(commonWith(replaced, c.lastSeparator));
        // The backup takes the fast file's stem and adds .bak; for COMMON.FFL the stem is expected
        // as Common.
        const std::string bakName = c.common ? "Common.bak" : "SND12.bak";
        const std::string shownUpper = c.common ? "COMMON.FFL" : "SND12.FFL";

        // Read before the import, because the log names the replaced sound by its old entry and
        // the offset checks compare against the old positions.
        const auto recsBefore = listed(ffl);
        const ImportRun first = runImport(importRequestFor(ffl, dir, c.index), wav);
        EXPECT_EQ(first.result.outcome, ImportOutcome::Imported);
        EXPECT_EQ(first.result.commonArchive, c.common);
        EXPECT_EQ(first.result.newLength, std::int64_t(c.wav.size()));
        const std::string after = d.read("fastfile/" + fileName);
        EXPECT_TRUE(after == expected) << "result differs from the file built around the new sound";
        EXPECT_EQ(d.read("fastfile/" + bakName), before);
        // The first log line names the file in capitals whatever its kind. The second names the
        // WAV, the replaced sound's old name, and the file as shownFastFileName gives it.
        EXPECT_EQ(first.log, (std::vector<std::string>{shownUpper + " Backed Up",
                                                       "Importing " + wav + " To Overwrite " + recsBefore[c.index].name +
                                                           " In " + importer::shownFastFileName(ffl)}));
        // A plain import asks the user nothing, so no questions are recorded.
        EXPECT_TRUE(first.questions.empty());

        // Every sound still reads as before (the replaced one as the WAV), found where the
        // entry table says it is.
        const auto recsAfter = listed(ffl);
        ASSERT_EQ(recsAfter.size(), sounds.size());
        // How far every later sound moves: the new WAV's size minus the old entry's length. If
        // both carry the same header, the larger WAV over sound 1 gives 9000 - 5000 = 4000 bytes.
        const std::int64_t delta = std::int64_t(c.wav.size()) - recsBefore[c.index].length;
        for (std::size_t k = 0; k < sounds.size(); ++k) {
            // Each sound is found at the offset and length the rebuilt table gives, and holds
            // exactly the expected bytes.
            EXPECT_EQ(after.substr(std::size_t(recsAfter[k].offset), std::size_t(recsAfter[k].length)), replaced[k]) << k;
            // Sounds up to and including the selected one keep their offsets; only those after it
            // move, by delta.
            EXPECT_EQ(recsAfter[k].offset, recsBefore[k].offset + (k > c.index ? delta : 0)) << k;
            if (c.common) continue;
            const std::int32_t dirsize = fieldAt(after, 12);
            // The entry's stored offset, four bytes before its length field, counts from the end
            // of the 20-byte header plus the table, whose size sits at offset 12.
            EXPECT_EQ(fieldAt(after, recsAfter[k].lengthpos - 4), recsAfter[k].offset - (20 + dirsize)) << k;
            EXPECT_EQ(fieldAt(after, recsAfter[k].lengthpos - 4),
                      fieldAt(before, recsBefore[k].lengthpos - 4) + (k > c.index ? delta : 0)) << k;
        }
        if (!c.common) {
            // The field at 16 must equal everything after the header and the table, so it grows or
            // shrinks with the replaced sound.
            EXPECT_EQ(fieldAt(after, 16), std::int64_t(after.size()) - 20 - fieldAt(after, 12));
        }

        // The same import again changes nothing and keeps the first backup.
        const ImportRun second = runImport(importRequestFor(ffl, dir, c.index), wav);
        EXPECT_EQ(second.result.outcome, ImportOutcome::Imported);
        EXPECT_TRUE(d.read("fastfile/" + fileName) == after) << "second import changed the bytes";
        EXPECT_EQ(d.read("fastfile/" + bakName), before);
        ASSERT_FALSE(second.log.empty());
        EXPECT_EQ(second.log.front(), "Backup " + bakName + " Exists");
        // Only the fast file and its backup remain; no temporary file is left in the folder.
        EXPECT_EQ(files::listDir(dir), (std::vector<std::string>{fileName, bakName}));
    }
}

// The offsets are taken from where the data lies, not from what the table said: a table whose
// offsets were wrong is mended from the selected sound on, and left as it was before it.
TEST(Import, OffsetsFollowTheDataFromTheSelectedSoundOn) {
    const auto sounds = sampleSounds();
    auto replaced = sounds;
    replaced[1] = wavBytes(8000, 1, 8, 4321);
    // Overwrites the stored offset of every entry, 8 bytes before its name, with 0x7777, a value
    // that does not match where the data lies.
    auto stale = [](RfflLayout layout) {
        for (const auto pos : layout.namePos) writeLE32(reinterpret_cast<unsigned char*>(&layout.bytes[pos - 8]), 0x7777);
        return layout.bytes;
    };
    auto expected = rfflLayoutWith(replaced);
    // Only entry 0, which comes before the selected sound, keeps the wrong value; entries from 1
    // on are expected with the offsets their data actually has.
    writeLE32(reinterpret_cast<unsigned char*>(&expected.bytes[expected.namePos[0] - 8]), 0x7777);

    TempDir d;
    const std::string dir = d.mkdir("fastfile");
    const std::string ffl = d.write("fastfile/SND12.FFL", stale(rfflLayoutWith(sounds)));
    const std::string wav = d.write("roar.wav", replaced[1]);
    EXPECT_EQ(runImport(importRequestFor(ffl, dir, 1), wav).result.outcome, ImportOutcome::Imported);
    EXPECT_TRUE(d.read("fastfile/SND12.FFL") == expected.bytes);
}

TEST(Import, RefusalsLeaveTheFastFileAndRemoveTheTemporaryFile) {
    struct Case {
        const char* what;
        std::optional<std::string> wavName; // nothing: the dialog is cancelled
        bool selected = true;
        bool nothingOpen = false;
        ImportOutcome outcome;
        std::string message;
        bool backupMade;
    };
    // Refusals that come after the dialog (extension, cancel) leave a backup behind. Those checked
    // first (no selection, nothing open) make none and never open the dialog. An extension in
    // mixed case is accepted.
    const std::vector<Case> cases = {
        {"extension in mixed case", "ROAR.Wav", true, false, ImportOutcome::Imported, "", true},
        {"wrong extension", "roar.wv", true, false, ImportOutcome::NotAWav, "Select a WAV file!!", true},
        {"no extension", "roar", true, false, ImportOutcome::NotAWav, "Select a WAV file!!", true},
        {"dot only in the folder name", "in.wav/roar", true, false, ImportOutcome::NotAWav, "Select a WAV file!!", true},
        {"dialog cancelled", std::nullopt, true, false, ImportOutcome::Cancelled, "", true},
        {"no sound selected", "roar.wav", false, false, ImportOutcome::NoWavSelected, "No Wav Selected", false},
        {"no fast file open", "roar.wav", true, true, ImportOutcome::NoFastFileOpen, "No Fast File Open", false},
    };
    const auto sounds = sampleSounds();
    const std::string before = rfflWith(sounds);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        const std::string dir = d.mkdir("fastfile");
        const std::string ffl = d.write("fastfile/SND12.FFL", before);
        std::optional<std::string> wav;
        // With no name the dialog counts as cancelled, so `wav` stays nullopt and no WAV file is
        // made.
        if (c.wavName) wav = d.write("sounds/" + *c.wavName, wavBytes(8000, 1, 8, 77));

        auto request = importRequestFor(ffl, dir, 2);
        // With the index cleared, no sound is selected.
        if (!c.selected) request.index.reset();
        request.nothingOpen = c.nothingOpen;
        importer::ImportHooks hooks;
        bool asked = false;
        // The hook checks at dialog time, which shows the backup exists before the WAV is chosen
        // and the fast file is untouched until afterwards.
        hooks.chooseWav = [&]() {
            // Nothing of the new file is written while the user is asked: the folder holds the
            // fast file, untouched, and the backup just made.
            asked = true;
            EXPECT_EQ(files::listDir(dir), (std::vector<std::string>{"SND12.FFL", "SND12.bak"}));
            EXPECT_TRUE(d.read("fastfile/SND12.FFL") == before);
            return wav;
        };
        const auto result = importer::importWav(request, hooks);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.message, c.message);
        // The dialog is opened in exactly the cases that make a backup.
        EXPECT_EQ(asked, c.backupMade);
        EXPECT_EQ(files::exists(d.file("fastfile/SND12.bak")), c.backupMade);
        EXPECT_EQ(files::listDir(dir), c.backupMade ? (std::vector<std::string>{"SND12.FFL", "SND12.bak"})
                                                    : std::vector<std::string>{"SND12.FFL"});
        if (c.outcome == ImportOutcome::Imported) {
            auto replaced = sounds;
            replaced[2] = wavBytes(8000, 1, 8, 77);
            EXPECT_TRUE(d.read("fastfile/SND12.FFL") == rfflWith(replaced));
        } else {
            EXPECT_TRUE(d.read("fastfile/SND12.FFL") == before);
        }
    }
}

TEST(Import, RebuiltFastFileKeepsItsPermissions) {
    TempDir d;
    const std::string dir = d.mkdir("fastfile");
    const std::string ffl = d.write("fastfile/SND12.FFL", rfflWith(sampleSounds()));
    // The rebuilt file must end up with exactly this mode.
    ASSERT_EQ(::chmod(ffl.c_str(), 0600), 0);
    const std::string wav = d.write("sounds/roar.wav", wavBytes({.rate = 16000, .dataLength = 90, .fill = 'R'}));
    ASSERT_EQ(runImport(importRequestFor(ffl, dir, 1), wav).result.outcome, ImportOutcome::Imported);
    struct stat st {};
    ASSERT_EQ(::stat(ffl.c_str(), &st), 0);
    // Masking with 07777 compares the permission, setuid, setgid and sticky bits and ignores the
    // file-type bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(Import, ReadOnlyWavIsFixedAndImported) {
    TempDir d;
    const std::string dir = d.mkdir("fastfile");
    const std::string ffl = d.write("fastfile/SND12.FFL", rfflWith(sampleSounds()));
    const std::string wav = d.write("sounds/roar.wav", wavBytes(8000, 1, 8, 500));
    // The importer clears the read-only flag on the WAV, logs that between the backup line and the
    // import line, and imports.
    files::setReadOnly(wav, true);
    const ImportRun run = runImport(importRequestFor(ffl, dir, 1), wav);
    EXPECT_EQ(run.result.outcome, ImportOutcome::Imported);
    EXPECT_FALSE(files::isReadOnly(wav));
    ASSERT_EQ(run.log.size(), 3u);
    EXPECT_EQ(run.log[1], wav + " Is Read Only, Fixing");
    EXPECT_EQ(run.log[2].rfind("Importing " + wav, 0), 0u);
    // 544 is the size of the whole WAV written above, header included.
    EXPECT_EQ(listed(ffl).at(1).length, 544);
}

TEST(Import, FastFileFromAnotherFolderIsBackedUpIntoTheFastFileFolder) {
    TempDir d;
    const std::string dir = d.mkdir("game/fastfile");
    d.mkdir("elsewhere");
    const auto sounds = sampleSounds();
    const std::string before = rfflWith(sounds);
    const std::string ffl = d.write("elsewhere/Snd12.ffl", before);
    const std::string wav = d.write("roar.wav", wavBytes(8000, 1, 8, 64));
    // The file lies outside the fast-file folder given in the request. The backup goes to that
    // folder under the file's own stem, Snd12, while the log names the file in capitals.
    const ImportRun run = runImport(importRequestFor(ffl, dir, 3), wav);
    EXPECT_EQ(run.result.outcome, ImportOutcome::Imported);
    EXPECT_EQ(run.log.front(), "SND12.FFL Backed Up");
    EXPECT_EQ(files::listDir(dir), std::vector<std::string>{"Snd12.bak"});
    EXPECT_EQ(d.read("game/fastfile/Snd12.bak"), before);
    // Only the imported file is left in its own folder.
    EXPECT_EQ(files::listDir(d.file("elsewhere")), std::vector<std::string>{"Snd12.ffl"});
    auto replaced = sounds;
    replaced[3] = wavBytes(8000, 1, 8, 64);
    EXPECT_TRUE(d.read("elsewhere/Snd12.ffl") == rfflWith(replaced));
}

TEST(Import, FastFileNamedLikeTheTemporaryFileIsNotEmptied) {
    TempDir d;
    const std::string dir = d.mkdir("fastfile");
    const auto sounds = sampleSounds();
    // The name matches the temporary file watched for elsewhere (tmp.ffl), only in capitals; the
    // import must still leave it whole with the new sound.
    const std::string ffl = d.write("fastfile/TMP.FFL", rfflWith(sounds));
    const std::string wav = d.write("roar.wav", wavBytes(8000, 1, 8, 64));
    EXPECT_EQ(runImport(importRequestFor(ffl, dir, 0), wav).result.outcome, ImportOutcome::Imported);
    auto replaced = sounds;
    replaced[0] = wavBytes(8000, 1, 8, 64);
    EXPECT_TRUE(d.read("fastfile/TMP.FFL") == rfflWith(replaced));
    EXPECT_EQ(files::listDir(dir), (std::vector<std::string>{"TMP.FFL", "TMP.bak"}));
}

// Whether a fast file is open is said by the request, not read from the name the window shows:
// a file whose name reads exactly like the caption of an empty window is imported all the same.
TEST(Import, FastFileNamedLikeTheEmptyCaptionIsImported) {
    TempDir d;
    const std::string dir = d.mkdir("fastfile");
    const auto sounds = sampleSounds();
    const std::string ffl = d.write("fastfile/No FFL Opened", rfflWith(sounds));
    const std::string wav = d.write("roar.wav", wavBytes(8000, 1, 8, 64));
    const importer::ImportRequest request = importRequestFor(ffl, dir, 1);
    ASSERT_EQ(request.shownName, "No FFL Opened");
    EXPECT_EQ(runImport(request, wav).result.outcome, ImportOutcome::Imported);
    auto replaced = sounds;
    replaced[1] = wavBytes(8000, 1, 8, 64);
    EXPECT_TRUE(d.read("fastfile/No FFL Opened") == rfflWith(replaced));
    // The expected backup is No FFL Op.bak: the first nine characters of the name, with .bak
    // added.
    EXPECT_EQ(files::listDir(dir), (std::vector<std::string>{"No FFL Op.bak", "No FFL Opened"}));
}

TEST(Import, SoundOutsideTheFileFailsBeforeAnythingIsBuilt) {
    TempDir d;
    const std::string dir = d.mkdir("fastfile");
    const std::string before = rfflWith(sampleSounds());
    const std::string ffl = d.write("fastfile/SND12.FFL", before);
    const std::string wav = d.write("roar.wav", wavBytes(8000, 1, 8, 64));
    auto request = importRequestFor(ffl, dir, 3);
    request.shownLength += 1; // the length label claims one byte more than the file holds
    // The check of the sound against the file throws before anything is rebuilt, but after the
    // backup is made, which stays.
    EXPECT_THROW(runImport(request, wav), IoError);
    EXPECT_TRUE(d.read("fastfile/SND12.FFL") == before);
    EXPECT_EQ(files::listDir(dir), (std::vector<std::string>{"SND12.FFL", "SND12.bak"}));
}

// The import finds every moved sound again in the rebuilt file before it commits; when that
// read fails, or finds fewer sounds than the selected line, nothing is written.
TEST(Import, AFailedReadOfTheRebuiltFileStopsBeforeTheCommit) {
    const auto sounds = sampleSounds();
    const RfflLayout layout = rfflLayoutWith(sounds);
    std::vector<FflEntry> entries;
    // The same sounds under other names, for the file whose header claims five sounds.
    for (std::size_t i = 0; i < sounds.size(); ++i) entries.push_back({"sound\\Env\\s" + std::to_string(i) + ".wav", sounds[i]});
    struct Case {
        const char* what;
        std::string bytes;    // the fast file as the main window listed it
        std::size_t index;    // the line selected
        // What changed on the disk after the listing (at, bytes), if anything.
        std::optional<std::pair<std::size_t, std::string>> changed;
        std::string message;
    };
    const std::string cut = layout.bytes.substr(0, std::size_t(layout.dataPos[3]) + 2); // "RI" of the last sound
    const std::string le2("\x02\0\0\0", 4);
    const std::vector<Case> cases = {
        {"last sound cut before its RIFF", cut, 0, std::nullopt, kReadBeyondEnd},
        {"the header counts more sounds than it holds", rfflBytes(entries, {.count = 5}), 1, std::nullopt, kReadBeyondEnd},
        {"the count shrank after the listing", layout.bytes, 3, std::pair<std::size_t, std::string>{8, le2}, kReadBeyondEnd},
        {"it became a graphics fast file", layout.bytes, 1, std::pair<std::size_t, std::string>{28, "g"},
         "FFL SELECTED IS A GRAPHICS FFL!!!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        const std::string dir = d.mkdir("fastfile");
        const std::string ffl = d.write("fastfile/SND12.FFL", c.bytes);
        const auto request = importRequestFor(ffl, dir, c.index);
        // The request is made from c.bytes as listed, and only then is the disk changed, so the
        // import works from a listing that no longer matches the file.
        std::string before = c.bytes;
        if (c.changed) before.replace(c.changed->first, c.changed->second.size(), c.changed->second);
        d.write("fastfile/SND12.FFL", before);
        const std::string wav = d.write("roar.wav", wavBytes(8000, 1, 8, 64));
        try {
            runImport(request, wav);
            ADD_FAILURE() << "the import went through";
        } catch (const Error& e) {
            // The error names the fault, then the fast file that was read.
            EXPECT_EQ(e.what(), c.message + " (read " + ffl + ")");
        }
        EXPECT_TRUE(d.read("fastfile/SND12.FFL") == before);
        // A backup is still made; only the write of the fast file is refused.
        EXPECT_EQ(files::listDir(dir), (std::vector<std::string>{"SND12.FFL", "SND12.bak"}));
    }
}

// Whichever step of an import fails, the fast file is either exactly as before or exactly the
// finished result, and no temporary file is left. Failing step k for k = 1, 2, ... reaches every
// step, until an import runs through without reaching the armed one.
TEST(Import, AFailureAtAnyStepLeavesTheOldFileOrTheNewOne) {
    const auto sounds = sampleSounds();
    // 3 << 20 gives 3,145,728 data bytes, far more than the sound it replaces, so every later
    // sound moves.
    const std::string wavContent = wavBytes({.rate = 16000, .dataLength = 3 << 20, .fill = 'N'});
    struct Case {
        const char* what;
        bool common;
        std::size_t index;
    };
    for (const Case c : {Case{"sound fast file", false, 1}, Case{"COMMON.FFL", true, 2}}) {
        SCOPED_TRACE(c.what);
        TempDir d;
        const std::string dir = d.mkdir("fastfile");
        const std::string fileName = c.common ? "COMMON.FFL" : "SND12.FFL";
        const std::string before =
            c.common ? commonWith(sounds, std::string("\0\0", 2)) : rfflWith(sounds);
        auto replaced = sounds;
        replaced[c.index] = wavContent;
        const std::string finished =
            c.common ? withEndMarker(commonWith(replaced, std::string("\0\0", 2))) : rfflWith(replaced);
        const std::string wav = d.write("roar.wav", wavContent);

        bool sawBefore = false, sawFinished = false;
        for (int k = 1;; ++k) {
            ASSERT_LT(k, 1000) << "the import never ran through";
            // Empties the folder every round, backup included, so each run starts from the
            // original file and makes its backup again.
            for (const auto& name : files::listDir(dir)) files::removeFile(files::join(dir, name));
            const std::string ffl = d.write("fastfile/" + fileName, before);
            const auto request = importRequestFor(ffl, dir, c.index);

            faults::failStep(k);
            bool threw = false;
            try {
                // Any question the import asks is answered yes, so the run goes on.
                runImport(request, wav, /*answerYes=*/true);
            } catch (const IoError&) {
                threw = true;
            }
            // Read before disarm(): `reached` tells whether step k came up at all in this run.
            const bool reached = faults::stepsSeen() >= k;
            faults::disarm();

            const std::string now = d.read("fastfile/" + fileName);
            EXPECT_TRUE(now == before || now == finished) << "step " << k << " left a file that is neither";
            sawBefore |= now == before;
            sawFinished |= now == finished;
            EXPECT_FALSE(files::exists(d.file("fastfile/tmp.ffl"))) << "step " << k;
            if (threw) {
                EXPECT_TRUE(now == before) << "step " << k << ": failure reported after the file was replaced";
            }
            // A run that ends without reaching step k went through every step unharmed; it must
            // have succeeded with the finished file, which ends the loop.
            if (!reached) {
                EXPECT_FALSE(threw);
                EXPECT_TRUE(now == finished);
                break;
            }
        }
        // Both outcomes must occur across the rounds: faults that strike early keep the old file,
        // and the clean run gives the new one.
        EXPECT_TRUE(sawBefore && sawFinished);
    }
}

// Fast files the game ships were not written by this program: sounds with bytes between them,
// an entry table longer than its entries, names padded to other widths. The import keeps such
// a layout as it is and moves only what the new size moves; the expected file is the same
// layout built around the new sound.
TEST(Import, FastFilesLaidOutByOtherProgramsKeepTheirLayout) {
    const auto sounds = sampleSounds();
    const std::string larger = wavBytes({.rate = 16000, .dataLength = 7001, .fill = 'L'});
    const std::string smaller = wavBytes({.rate = 16000, .dataLength = 9, .fill = 'S'});
    // Each foreign layout is built by the same builder with its own options, so the expected
    // result is that layout around the new sound, not this program's own layout.
    for (const auto& layout : yp::test::foreignLayouts()) {
        // The first, a middle and the last sound, each with a larger and a smaller WAV.
        for (const std::size_t index : {std::size_t(0), std::size_t(1), std::size_t(3)}) {
            for (const std::string* wav : {&larger, &smaller}) {
                SCOPED_TRACE(std::string(layout.what) + ", sound " + std::to_string(index) +
                             (wav == &larger ? ", larger" : ", smaller"));
                std::vector<FflEntry> entries, replaced;
                for (std::size_t i = 0; i < sounds.size(); ++i) {
                    const std::string name = "sound\\Env\\Lv" + std::string(i, 'x') + "\\s" + std::to_string(i) + ".wav";
                    entries.push_back({name, sounds[i]});
                    replaced.push_back({name, i == index ? *wav : sounds[i]});
                }
                TempDir d;
                const std::string dir = d.mkdir("fastfile");
                const std::string before = rfflBytes(entries, layout.options);
                const std::string ffl = d.write("fastfile/SND12.FFL", before);
                const std::string wavPath = d.write("roar.wav", *wav);

                EXPECT_EQ(runImport(importRequestFor(ffl, dir, index), wavPath).result.outcome, ImportOutcome::Imported);
                EXPECT_TRUE(d.read("fastfile/SND12.FFL") == rfflBytes(replaced, layout.options))
                    << "result differs from the same layout built around the new sound";
                EXPECT_EQ(d.read("fastfile/SND12.bak"), before);
            }
        }
    }
}

// A damaged fast file is not written back still damaged: when the rebuilt file would not read
// by the game's rules (a sound past the end, a table size that does not fit, a COMMON.FFL whose
// walk by RIFF sizes does not reach its end), the import stops with an error naming the fault and
// the file, and the fast file stays as it was, with no temporary file left.
TEST(Import, DamagedFastFilesAreRefusedNotWrittenBackDamaged) {
    const auto sounds = sampleSounds();
    const std::string wav = wavBytes({.rate = 16000, .dataLength = 50, .fill = 'R'});
    // Returns a copy of the bytes with a signed little-endian 32-bit value written at `at`.
    auto withField = [](std::string bytes, std::size_t at, std::int32_t v) {
        writeLE32(reinterpret_cast<unsigned char*>(bytes.data() + at), v);
        return bytes;
    };
    const RfflLayout good = rfflLayoutWith(sounds);
    const std::string goodCommon = commonWith(sounds, "\xFF\xFF");
    struct Case {
        const char* what;
        const char* name;
        std::string bytes;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"last sound cut short", "SND12.FFL", good.bytes.substr(0, good.bytes.size() - 100), kReadBeyondEnd},
        {"a later sound's length past the end", "SND12.FFL",
         withField(good.bytes, std::size_t(good.namePos[2] - 4), std::int32_t(sounds[2].size() + 5000)), kReadBeyondEnd},
        {"a negative table size", "SND12.FFL", withField(good.bytes, 12, -8), "Invalid directory size -8"},
        {"a table size past the first sound", "SND12.FFL", withField(good.bytes, 12, good.dataStart - 20 + 4),
         "Invalid directory size " + std::to_string(good.dataStart - 20 + 4)},
        {"COMMON.FFL whose last record runs past the end", "COMMON.FFL", goodCommon.substr(0, goodCommon.size() - 50),
         kReadBeyondEnd},
        {"COMMON.FFL ending inside a name", "COMMON.FFL", goodCommon + "hum.w", kReadBeyondEnd},
        {"COMMON.FFL with a record of chunk size -8", "COMMON.FFL",
         goodCommon + std::string("x.wav\0RIFF", 10) + std::string("\xF8\xFF\xFF\xFF", 4) + "\xFF\xFF",
         "Invalid sound length 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        const std::string dir = d.mkdir("fastfile");
        const std::string ffl = d.write("fastfile/" + std::string(c.name), c.bytes);
        const std::string wavPath = d.write("roar.wav", wav);
        try {
            runImport(importRequestFor(ffl, dir, 0), wavPath);
            ADD_FAILURE() << "imported";
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), c.message + " (read " + ffl + ")");
        }
        EXPECT_TRUE(d.read("fastfile/" + std::string(c.name)) == c.bytes) << "the fast file changed";
        EXPECT_FALSE(files::exists(d.file("fastfile/tmp.ffl")));
    }
}
