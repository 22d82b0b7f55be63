/*
 * Tests the flow that records a saved fast file in the FFINFO.TXT catalogue, whose CRLF-ended
 * lines each pair an internal path with a fast-file name after a semicolon. A scripted UI logs
 * every message box and question in the order shown and answers questions from a queue, so each
 * case can compare the exact dialogue and the catalogue text afterwards. The table test drives
 * registerFastFile through its refusals, the new-path branch, the already-registered branch and a
 * missing catalogue. The other two tests check that a repeat registration changes nothing, and
 * that decideRegistration only decides while applyRegistration writes.
 */
#include "editor/document.hpp"
#include "editor/registration.hpp"
#include "fastfile/catalogue.hpp"
#include "platform/error.hpp"
#include "platform/files.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

using namespace yp;
using yp::test::TempDir;

namespace {

// What the user saw, in order: "box: text" for a message, "ask: text" for a question.
struct ScriptedUi {
    // Consumed front first, one per question; whatever is left after a case means a question the
    // case expected was never asked.
    std::vector<bool> answers;
    std::vector<std::string> seen;
    // Both callbacks capture this, so the returned RegistrationUi is only usable while this
    // ScriptedUi lives.
    RegistrationUi ui() {
        return {[this](const std::string& text) { seen.push_back("box: " + text); },
                [this](const std::string& text) {
                    seen.push_back("ask: " + text);
                    // A logic_error is not Refused, so it passes through registerShowingRefusals
                    // and fails the ASSERT_NO_THROW instead of silently answering No.
                    if (answers.empty()) throw std::logic_error("unexpected question");
                    const bool yes = answers.front();
                    answers.erase(answers.begin());
                    return yes;
                }};
    }
};

// Registers as the editor does: a refusal is shown in a box of its own.
bool registerShowingRefusals(const RegistrationInput& in, ScriptedUi& ui, const std::string& dir) {
    // Turning Refused into a box entry and false puts refusals in the same seen sequence as the
    // flow's own messages; any other exception still propagates.
    try {
        return registerFastFile(in, ui.ui(), dir);
    } catch (const Refused& e) {
        ui.seen.push_back(std::string("box: ") + e.what());
        return false;
    }
}

// The box shown whenever reglabel is "Yes", before any question about the path.
const std::string kSaved = "box: Fastfile Already Registered";
const std::string kAsk = "ask: Internal Path Is Different..Overwrite?";

} // namespace

TEST(EditorRegistration, Branches) {
    // Names differ in case from the document's "MyLevel.ffl" in later cases, and matching ignores
    // case: "SOUND\env\colony" is refused as Colony.ffl's path.
    const std::string base = "graphics\\Hud;HUD.FFL\r\n"
                             "sound\\Env\\Colony;Colony.ffl\r\n"
                             "sound\\Env\\MyLevel;MyLevel.ffl\r\n";
    struct Case {
        const char* what;
        std::optional<std::string> catalogue;  // nothing: no FFINFO.TXT
        std::string reglabel;
        std::string internalPath;
        bool untitled = false;
        bool unsaved = false;
        std::vector<bool> answers;
        std::vector<std::string> seen;
        std::optional<std::string> after;      // nothing: the catalogue is unchanged
    };
    // In "listed twice", the first question concerns sound\A and is answered No, so that line
    // stays; the second, for sound\B, is answered Yes, so only the third line becomes
    // sound\Env\Moved.
    const std::vector<Case> cases = {
        {"untitled document", base, "No", "sound\\Env\\New", true, false, {},
         {"box: Save Fastfile First"}, std::nullopt},
        {"unsaved change", base, "Yes", "sound\\Env\\New", false, true, {},
         {"box: Save Fastfile First"}, std::nullopt},
        {"new internal path is appended", base, "No", "sound\\Env\\New", false, false, {},
         {}, base + "sound\\Env\\New;MyLevel.ffl\r\n"},
        {"path of another fast file, in another case", base, "No", "SOUND\\env\\colony", false, false, {},
         {"box: Internal Path Already Registered To Fastfile: Colony.ffl"}, std::nullopt},
        {"registered under the same path, in another case", base, "Yes", "sound\\ENV\\mylevel", false, false, {},
         {kSaved}, std::nullopt},
        {"registered under another path, Yes", base, "Yes", "sound\\Env\\Moved", false, false, {true},
         {kSaved, kAsk},
         "graphics\\Hud;HUD.FFL\r\nsound\\Env\\Colony;Colony.ffl\r\nsound\\Env\\Moved;MyLevel.ffl\r\n"},
        {"registered under another path, No", base, "Yes", "sound\\Env\\Moved", false, false, {false},
         {kSaved, kAsk}, std::nullopt},
        {"listed twice under other paths: No, then Yes",
         "sound\\A;mylevel.ffl\r\ngraphics\\Hud;HUD.FFL\r\nsound\\B;MYLEVEL.FFL\r\n", "Yes", "sound\\Env\\Moved",
         false, false, {false, true}, {kSaved, kAsk, kAsk},
         "sound\\A;mylevel.ffl\r\ngraphics\\Hud;HUD.FFL\r\nsound\\Env\\Moved;MyLevel.ffl\r\n"},
        {"moving onto the path of another fast file", base, "Yes", "sound\\env\\COLONY", false, false, {true},
         {kSaved, kAsk, "box: Internal Path Already Registered To Fastfile: Colony.ffl"}, std::nullopt},
        {"registered, but the catalogue is gone", std::nullopt, "Yes", "sound\\Env\\Moved", false, false, {},
         {kSaved, "box: Error FFINFO.TXT not found!"}, std::nullopt},
        {"new, but the catalogue is gone", std::nullopt, "No", "sound\\Env\\New", false, false, {},
         {"box: Error FFINFO.TXT not found!"}, std::nullopt},
    };
    // A fresh folder per case keeps one case's catalogue writes from reaching the next.
    for (const auto& c : cases) {
        TempDir d;
        if (c.catalogue) d.write("FFINFO.TXT", *c.catalogue);
        RegistrationInput in;
        in.untitled = c.untitled;
        in.unsavedMark = c.unsaved;
        in.reglabel = c.reglabel;
        in.internalPath = c.internalPath;
        in.fileName = "MyLevel.ffl";
        // When the catalogue exists, the records handed to the flow are exactly what it holds.
        if (const auto cat = readCatalogue(d.path())) {
            in.fflup = cat->fflup;
            in.count = cat->count;
        } else {
            // The main window's records, loaded before the file went away.
            in.fflup = {{"sound\\Env\\Colony", "Colony.ffl"}};
            // count matches the single record in fflup.
            in.count = 1;
        }

        ScriptedUi ui{c.answers, {}};
        bool written = false;
        // Also fails if an unexpected question throws, since that exception is not caught by the
        // helper.
        ASSERT_NO_THROW(written = registerShowingRefusals(in, ui, d.path())) << c.what;
        EXPECT_EQ(ui.seen, c.seen) << c.what;
        EXPECT_TRUE(ui.answers.empty()) << c.what << ": a question was not asked";
        // The flow reports true exactly in the cases where the catalogue text is expected to
        // change.
        EXPECT_EQ(written, c.after.has_value()) << c.what;
        if (c.catalogue) {
            // value_or makes unchanged cases compare with the text the case started from.
            EXPECT_EQ(d.read("FFINFO.TXT"), c.after.value_or(*c.catalogue)) << c.what;
        } else {
            // A missing catalogue must stay missing: no case may create one.
            EXPECT_FALSE(files::exists(d.file("FFINFO.TXT"))) << c.what;
        }
    }
}

// Goes through the document as loaded, so the registration input comes from registrationInputOf
// and not from hand-set fields.
TEST(EditorRegistration, SecondRegistrationChangesNothing) {
    TempDir d;
    d.write("FFINFO.TXT", "sound\\Env\\Colony;Colony.ffl\r\n");
    // The catalogue is read again on each attempt, so the second attempt sees the line the first
    // appended.
    auto attempt = [&](ScriptedUi& ui) {
        // The document as the editor holds it after loading the saved file.
        const auto cat = readCatalogue(d.path());
        EditorDocument doc;
        doc.beginLoad(d.file("MyLevel.ffl"), cat->fflup, cat->count);
        doc.finishLoad(d.file("MyLevel.ffl"));
        const RegistrationInput in = registrationInputOf(doc, cat->fflup, cat->count);
        EXPECT_EQ(in.internalPath, "sound\\Env\\MyLevel");
        EXPECT_EQ(in.fileName, "MyLevel.ffl");
        return registerShowingRefusals(in, ui, d.path());
    };
    ScriptedUi first, second;
    EXPECT_TRUE(attempt(first));
    EXPECT_TRUE(first.seen.empty());
    const std::string once = d.read("FFINFO.TXT");
    EXPECT_EQ(once, "sound\\Env\\Colony;Colony.ffl\r\nsound\\Env\\MyLevel;MyLevel.ffl\r\n");
    // The second attempt finds sound\Env\MyLevel already paired with MyLevel.ffl, shows only the
    // already-registered box and returns false.
    EXPECT_FALSE(attempt(second));
    EXPECT_EQ(second.seen, std::vector<std::string>{kSaved});
    EXPECT_EQ(d.read("FFINFO.TXT"), once);
}

// The decision carries the catalogue line index to overwrite and the new path and name, and
// touches no file.
TEST(EditorRegistration, DecisionWritesNothingItself) {
    TempDir d;
    const std::string text = "sound\\A;MyLevel.ffl\r\n";
    d.write("FFINFO.TXT", text);
    RegistrationInput in;
    in.untitled = false;
    in.reglabel = "Yes";
    in.internalPath = "sound\\B";
    in.fileName = "MyLevel.ffl";
    ScriptedUi ui{{true}, {}};
    bool linesRead = false;
    // The lines come through a callback, so the test can see whether the catalogue was read at
    // all.
    const auto decision = decideRegistration(in, ui.ui(), [&]() -> std::optional<std::vector<std::string>> {
        linesRead = true;
        return readCatalogue(d.path())->lines;
    });
    EXPECT_TRUE(linesRead);
    EXPECT_TRUE(decision.write);
    // Index 0 is the existing sound\A line, which the Yes answer lets the decision replace.
    EXPECT_EQ(decision.index, 0);
    EXPECT_EQ(decision.path, "sound\\B");
    EXPECT_EQ(decision.filename, "MyLevel.ffl");
    // The file is still unchanged until applyRegistration writes the decision.
    EXPECT_EQ(d.read("FFINFO.TXT"), text);
    EXPECT_EQ(applyRegistration(d.path(), decision), CatalogueWrite::Written);
    EXPECT_EQ(d.read("FFINFO.TXT"), "sound\\B;MyLevel.ffl\r\n");

    // A new registration never reads the catalogue file: the window's records decide.
    in.reglabel = "No";
    // Reset so the check below reflects only the second decision.
    linesRead = false;
    // Returning nullopt would mean a missing catalogue if it were called, but with reglabel "No"
    // it is not.
    decideRegistration(in, ui.ui(), [&]() -> std::optional<std::vector<std::string>> {
        linesRead = true;
        return std::nullopt;
    });
    EXPECT_FALSE(linesRead);
}
