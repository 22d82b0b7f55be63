// Names entered anew (a WAV's file name at Add, the path box at Set, yowlpad-cli build's
// --path and file names) are taken only when the saved file lists them back exactly; every
// other is refused, with a message that names the fault and the characters allowed, and
// nothing changes.
#include "editor/document.hpp"
#include "editor/names.hpp"
#include "editor/writer.hpp"
#include "fastfile/rffl.hpp"
#include "platform/files.hpp"
#include "tests/support/clirun.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/tempdir.hpp"
#include "tests/support/thrown.hpp"

#include <gtest/gtest.h>

using namespace yp;
using namespace yp::test;

namespace {

// One small WAV is used for every name, so each listed record's bytes can be compared against it.
const std::string kWav = wavBytes(8000, 1, 8, 20);

// One record as read back; the defaulted == lets whole vectors of records be compared in one
// check.
struct Listed {
    std::string name, path, bytes;
    bool operator==(const Listed&) const = default;
};
// Lets gtest print a Listed in failure messages, giving the byte count instead of the raw bytes.
void PrintTo(const Listed& l, std::ostream* os) { *os << l.path << " | " << l.name << " | " << l.bytes.size() << " bytes"; }

// Every sound the reader lists in `file`: its name, its path and its bytes.
std::vector<Listed> listed(const std::string& file) {
    const std::string bytes = files::readWholeFile(file);
    std::vector<Listed> out;
    for (const auto& r : rffl::readFastFile(file).recs) {
        // A record whose offset or length falls outside the file lists empty bytes, so substr
        // never reads past the end and a misread file still compares as unequal.
        const bool inside = r.offset >= 0 && r.length >= 0 && std::size_t(r.offset) + std::size_t(r.length) <= bytes.size();
        out.push_back({r.name, r.path, inside ? bytes.substr(std::size_t(r.offset), std::size_t(r.length)) : ""});
    }
    return out;
}

} // namespace

// For each path box, every file name is added, written and read back, and yowlpad-cli build with
// the same names must then give the same listing.
TEST(EditorNames, EveryAcceptedNameIsListedBackExactly) {
    const std::vector<std::string> fileNames = {
        "drip.wav", "ROAR.WAV", "big roar.wav", "roar-2_final.wav", "roar (copy).wav", "r\xE9veil.wav",
        "\xC3\xA9t\xC3\xA9.wav", "riff.wav", "sound.wav", "a;b,c!'+=@~.wav", ".wav"};
    const std::vector<std::string> pathBoxes = {"MyLevel", "Level 2", "a-b_c (x)", "Caf\xE9", "Hive\\Deep\\Nest", ""};
    for (const auto& box : pathBoxes) {
        SCOPED_TRACE("path box \"" + box + "\"");
        TempDir d;
        EditorDocument doc;
        doc.fflpathbox = box;
        ASSERT_NO_THROW(doc.setInternalPath());
        const std::string internalPath = "sound\\Env\\" + box;
        EXPECT_EQ(doc.fflpath, internalPath);
        std::vector<Listed> expected;
        for (const auto& name : fileNames) {
            const std::string wav = d.write("in/" + name, kWav);
            const AddWavDecision decision = doc.examineWav(wav);
            ASSERT_EQ(decision.step, AddWavStep::Add) << name << ": " << decision.message;
            doc.addWavRow(wav);
            // Each expected record keeps the full file name, the internal path and the unchanged
            // bytes.
            expected.push_back({name, internalPath, kWav});
        }
        WriteFastFile(doc.rows, doc.currentFileName, d.file("out.ffl"));
        EXPECT_EQ(listed(d.file("out.ffl")), expected);

        // yowlpad-cli build takes the same names.
        std::vector<std::string> args = {"build", d.file("built.ffl"), "--path", internalPath};
        for (const auto& name : fileNames) args.push_back(d.file("in/" + name));
        const CliRun run = runCli(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(listed(d.file("built.ffl")), expected);
    }
}

TEST(EditorNames, SoundNamesTheReaderWouldChangeAreRefused) {
    struct Case {
        std::string name;
        std::string fault;  // the message before the rule
        bool misread;       // written anyway, the reader would list something else
    };
    const std::vector<Case> cases = {
        {"a.b.wav", "The name \"a.b.wav\" holds more than one \".\": the game's reader ends a name three characters "
                    "after its first \".\".", true},
        {"drip", "The name \"drip\" has no extension.", true},
        {"drip.wave", "The name \"drip.wave\" has an extension of 4 characters, not 3.", true},
        {"drip.wa", "The name \"drip.wa\" has an extension of 2 characters, not 3.", true},
        {"RIFFraff.wav", "The name \"RIFFraff.wav\" holds \"RIFF\", which the game's reader takes for the start of a sound.",
         true},
        {"a\\b.wav", "The name \"a\\b.wav\" holds \"\\\", which the game reads as a folder separator.", true},
        {"tab\there.wav", "The name \"tab\there.wav\" holds the control character 0x09.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each message is the specific fault, a space, then the shared rule text.
        const std::string message = c.fault + " " + names::kSoundNameRule;
        TempDir d;
        const std::string wav = d.write("in/" + c.name, kWav);
        const std::string other = d.write("in/other.wav", kWav);

        // Add: refused before the document is marked.
        EditorDocument doc;
        // The refusal comes from examineWav before any mark is set, so the document stays unmarked
        // with no rows.
        EXPECT_EQ(messageThrown<Refused>([&] { doc.examineWav(wav); }), message);
        EXPECT_TRUE(doc.rows.empty());
        EXPECT_FALSE(doc.HasUnsavedMark());

        // yowlpad-cli build: refused, nothing written.
        const CliRun run = runCli({"build", d.file("built.ffl"), other, wav});
        // A refused name makes build exit with 3 and write nothing, not even the valid other.wav.
        EXPECT_EQ(run.exitCode, 3);
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_FALSE(files::exists(d.file("built.ffl")));

        // Why: the same name written without the check is listed differently.
        if (c.misread) {
            EditorDocument unchecked;
            // addWavRow called alone skips examineWav's name check, so the bad name is written as
            // given.
            unchecked.addWavRow(other);
            unchecked.addWavRow(wav);
            WriteFastFile(unchecked.rows, "", d.file("unchecked.ffl"));
            const std::vector<Listed> written = {{"other.wav", "sound\\Env\\MyLevel", kWav},
                                                 {c.name, "sound\\Env\\MyLevel", kWav}};
            // The reader lists something other than what was written, which is why such names are
            // refused; the tab case skips this because it reads back unchanged.
            EXPECT_NE(listed(d.file("unchecked.ffl")), written);
        }
    }
}

TEST(EditorNames, InternalPathsTheReaderWouldChangeAreRefused) {
    struct Case {
        std::string path;         // the whole internal path
        std::optional<std::string> box;  // the path box text that gives it at Set, if one can
        std::string fault;
        bool misread;
    };
    const std::vector<Case> cases = {
        {"sound\\Env\\a.b", "a.b",
         "The internal path \"sound\\Env\\a.b\" holds \".\", which the game's reader takes for the start of a sound's "
         "extension.", true},
        {"sound\\Env\\RIFF", "RIFF",
         "The internal path \"sound\\Env\\RIFF\" holds \"RIFF\", which the game's reader takes for the start of a sound.",
         true},
        {"sound\\Env\\x\ty", "x\ty", "The internal path \"sound\\Env\\x\ty\" holds the control character 0x09.", false},
        {"Sound\\Env\\X", std::nullopt, "The internal path \"Sound\\Env\\X\" does not begin with \"sound\".", true},
        {"music\\X", std::nullopt, "The internal path \"music\\X\" does not begin with \"sound\".", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string message = c.fault + " " + names::kInternalPathRule;
        // checkInternalPath gives the same message that Set and build report.
        EXPECT_EQ(messageThrown<Refused>([&] { names::checkInternalPath(c.path); }), message);
        TempDir d;
        const std::string wav = d.write("in/drip.wav", kWav);

        // Set: refused, the path and the rows as they were, no mark.
        if (c.box) {
            EditorDocument doc;
            // Added under the default internal path, then mark and saving are cleared so the test
            // can see that Set's refusal leaves them alone.
            doc.addWavRow(wav);
            doc.unsavedMark = false;
            doc.EnableSaving(false);
            doc.fflpathbox = *c.box;
            EXPECT_EQ(messageThrown<Refused>([&] { doc.setInternalPath(); }), message);
            EXPECT_EQ(doc.fflpath, "sound\\Env\\MyLevel");
            EXPECT_EQ(doc.rows[0].internalPath, "sound\\Env\\MyLevel");
            EXPECT_FALSE(doc.HasUnsavedMark());
            EXPECT_FALSE(doc.savingEnabled);
        }

        // yowlpad-cli build --path: refused, nothing written.
        const CliRun run = runCli({"build", d.file("built.ffl"), "--path", c.path, wav});
        EXPECT_EQ(run.exitCode, 3);
        // Here the error output is exactly the message followed by one newline.
        EXPECT_EQ(run.err, message + "\n");
        EXPECT_FALSE(files::exists(d.file("built.ffl")));

        if (c.misread) {
            EditorDocument unchecked;
            // Setting fflpath directly bypasses checkInternalPath, so the refused path reaches the
            // written file.
            unchecked.fflpath = c.path;
            unchecked.addWavRow(wav);
            WriteFastFile(unchecked.rows, "", d.file("unchecked.ffl"));
            const std::vector<Listed> written = {{"drip.wav", c.path, kWav}};
            EXPECT_NE(listed(d.file("unchecked.ffl")), written);
        }
    }
}
