// Every refusal of the engines comes as one of three kinds, each with the message the user has
// always been shown: a failed disk operation (IoError), bytes that are not what they claim
// (FormatError), or a rule saying no (Refused). The windows pick the box by the kind, so a
// refusal of the wrong kind reaches the wrong box.
#include "editor/document.hpp"
#include "editor/names.hpp"
#include "editor/registration.hpp"
#include "fastfile/rffl.hpp"
#include "patch/patchtable.hpp"
#include "platform/error.hpp"
#include "platform/files.hpp"
#include "platform/registry.hpp"
#include "skin/skinfile.hpp"
#include "sound/backup.hpp"
#include "sound/extract.hpp"
#include "sound/importer.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace yp;
using namespace yp::test;

namespace {

// These are the three kinds the cases expect. name() turns each into the text thrownBy reports, so
// a failing case prints kind names rather than enum values.
enum class Kind { Io, Format, Refusal };

// Returns the same texts that thrownBy stores in Thrown.kind. The "?" after the switch is reached
// only for a value outside the three enumerators.
const char* name(Kind k) {
    switch (k) {
    case Kind::Io: return "IoError";
    case Kind::Format: return "FormatError";
    case Kind::Refusal: return "Refused";
    }
    return "?";
}

// Holds the kind as text, so a call that threw nothing, reported as "nothing", compares unequal to
// any name() and shows up in the failure.
struct Thrown {
    std::string kind;
    std::string message;
};

// What `call` threw: its kind and its message, or "nothing".
Thrown thrownBy(const std::function<void()>& call) {
    // An exception of any other type escapes thrownBy, and gtest then fails the test on an
    // uncaught exception.
    try {
        call();
    } catch (const IoError& e) {
        return {name(Kind::Io), e.what()};
    } catch (const FormatError& e) {
        return {name(Kind::Format), e.what()};
    } catch (const Refused& e) {
        return {name(Kind::Refusal), e.what()};
    }
    // Reached only when call returned normally. "nothing" matches no name(), so such a case fails
    // on its kind.
    return {"nothing", ""};
}

// Builds the input for a document already saved as MyLevel.ffl, with one catalogue entry in fflup
// and count 1. Callers choose the label and the internal path.
RegistrationInput savedDocument(const std::string& reglabel, const std::string& internalPath) {
    RegistrationInput in;
    in.untitled = false;
    in.reglabel = reglabel;
    in.internalPath = internalPath;
    in.fileName = "MyLevel.ffl";
    // The duplicate case asks for SOUND\env\colony and expects a refusal naming Colony.ffl, so the
    // match against this entry ignores letter case.
    in.fflup = {{"sound\\Env\\Colony", "Colony.ffl"}};
    in.count = 1;
    return in;
}

// The first callback ignores the text it gets, and the second returns true for any text, so
// registration runs without waiting on a user.
const RegistrationUi kSilentUi{[](const std::string&) {}, [](const std::string&) { return true; }};

} // namespace

TEST(ErrorKinds, EachRefusalComesAsItsKindWithItsMessage) {
    TempDir d;
    // The duplicate-name case adds this drip.wav and then examines a different file that has the
    // same name.
    const std::string wav = d.write("in/drip.wav", wavBytes(8000, 1, 8, 20));
    const std::string fastFileDir = d.mkdir("fastfile");

    // A sound fast file whose table size is negative: nothing any reader could place.
    std::string damaged = rfflBytes({{"sound\\Env\\a.wav", wavBytes(8000, 1, 8, 30)}});
    // Writes -8 as a 32-bit little-endian value at byte offset 12. The import case expects exactly
    // -8 back in its message.
    writeLE32(reinterpret_cast<unsigned char*>(damaged.data() + 12), -8);
    const std::string damagedPath = d.write("fastfile/SND12.FFL", damaged);

    // Each case pairs a call with the kind and the exact message expected. The what field labels
    // the failure.
    struct Case {
        const char* what;
        std::function<void()> call;
        Kind kind;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a patch already holding 1445 members",
         [] {
             PatchTable t;
             // Appends kSlots members, the 1445 named in the label, so the extra append is the
             // first one over the limit.
             for (std::size_t k = 0; k < PatchTable::kSlots; ++k) t.append("/w/m.wav", {});
             t.append("/w/extra.wav", {});
         },
         Kind::Refusal, "The patch is full: it can hold at most 1445 WAV files. Remove one before adding another."},
        {"a skin file without its picture lines",
         [&] {
             d.write("skins/short/skin.cfg", "name\r\ncreator\r\nmail\r\nhome\r\ndescription\r\n");
             // The callback does nothing; the case checks only what loadSkinFolder throws.
             loadSkinFolder(d.file("skins/short"), [](std::size_t, const std::string&) {});
         },
         Kind::Format,
         "The skin file " + d.file("skins/short/skin.cfg") +
             " has only 5 value lines; value line 5 (the picture for bgimg) is missing."},
        {"a sound name without an extension", [] { names::checkSoundName("drip"); }, Kind::Refusal,
         std::string("The name \"drip\" has no extension. ") + names::kSoundNameRule},
        {"Set with a dot in the path box",
         [] {
             EditorDocument doc;
             doc.fflpathbox = "a.b";
             doc.setInternalPath();
         },
         Kind::Refusal,
         std::string("The internal path \"sound\\Env\\a.b\" holds \".\", which the game's reader takes for the start "
                     "of a sound's extension. ") + names::kInternalPathRule},
        {"Add of a WAV whose name is listed already",
         [&] {
             EditorDocument doc;
             doc.addWavRow(wav);
             // The second WAV sits in another folder and has another length, so the refusal rests
             // on the shared name drip.wav alone.
             doc.examineWav(d.write("other/drip.wav", wavBytes(8000, 1, 8, 10)));
         },
         Kind::Refusal, "Wav with Same Name Already In List"},
        {"Add of a file that is no WAV",
         [&] { EditorDocument().examineWav(d.write("in/text.wav", "just some text, long enough to be read")); },
         Kind::Format, d.file("in/text.wav") + " is not a WAV file: it does not begin with \"RIFF\"."},
        {"registering a document not saved",
         [&] {
             RegistrationInput in = savedDocument("No", "sound\\Env\\New");
             // Only the unsaved mark is set on an otherwise valid input whose path no entry holds.
             in.unsavedMark = true;
             registerFastFile(in, kSilentUi, fastFileDir);
         },
         Kind::Refusal, "Save Fastfile First"},
        {"registering under a path another fast file holds",
         [&] { registerFastFile(savedDocument("No", "SOUND\\env\\colony"), kSilentUi, fastFileDir); },
         Kind::Refusal, "Internal Path Already Registered To Fastfile: Colony.ffl"},
        {"registering with no catalogue",
         [&] { registerFastFile(savedDocument("No", "sound\\Env\\New"), kSilentUi, fastFileDir); },
         Kind::Refusal, "Error FFINFO.TXT not found!"},
        {"a value for a registry key that is missing",
         [&] { FileRegistry(d.file("registry/system.reg")).writeString("K", "a", "b"); }, Kind::Refusal,
         "No such registry key: K"},
        {"a registry store the program cannot read",
         [&] {
             // A file created inside folder.reg makes that path a directory, so opening it as the
             // registry store fails with the system's "Is a directory" text.
             d.write("registry/folder.reg/x", "");
             FileRegistry(d.file("registry/folder.reg")).openKey("K");
         },
         Kind::Io, "Is a directory (open " + d.file("registry/folder.reg") + ")"},
        {"restoring a backup that is gone",
         [&] { backup::restoreBackup(d.file("fastfile/SND12.bak"), fastFileDir); }, Kind::Refusal,
         "Error Couldnt Restore..Possible Cause DiskFull?"},
        {"a sound of negative length",
         [&] { extract::readSound(damagedPath, 0, -1); }, Kind::Format,
         "Invalid sound length -1 (read " + damagedPath + ")"},
        {"a sound past the end of its file",
         [&] { extract::readSound(damagedPath, 0, std::int64_t(damaged.size()) + 1); }, Kind::Io,
         "Read beyond end of file (read " + damagedPath + ")"},
        {"an import into a fast file whose table size is negative",
         [&] {
             // The request is built from the file's own first record. Whichever step first meets
             // the size -8, the case expects FormatError naming it.
             const auto recs = rffl::readFastFile(damagedPath).recs;
             importer::ImportRequest request;
             request.fastFilePath = damagedPath;
             request.shownName = "SND12.FFL";
             request.index = 0;
             request.sound = recs.at(0);
             request.shownLength = recs.at(0).length;
             request.fastFileDir = fastFileDir;
             importer::ImportHooks hooks;
             // chooseWav offers the valid drip.wav, so the WAV chosen is not what gets refused.
             hooks.chooseWav = [&] { return std::optional<std::string>(wav); };
             importer::importWav(request, hooks);
         },
         Kind::Format, "Invalid directory size -8 (read " + damagedPath + ")"},
    };
    // EXPECT_EQ does not stop the loop, so every case runs even after one fails, and c.what labels
    // each failure.
    for (const auto& c : cases) {
        const Thrown got = thrownBy(c.call);
        EXPECT_EQ(got.kind, name(c.kind)) << c.what;
        EXPECT_EQ(got.message, c.message) << c.what;
    }
}
