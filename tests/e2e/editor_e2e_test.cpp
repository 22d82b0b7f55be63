// The fast-file editor in the installed program, when the file it works on changes under it
// or cannot be read back after a save: every sound the user has must survive. The windows
// share one game session: a file the destination picker or the editor opens is the main
// window's too, and a write in one window reaches the others.
#include "tests/e2e/session.hpp"

#include "fastfile/rffl.hpp"
#include "tests/support/demogame.hpp"
#include "tests/support/fflbuilder.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace yp::e2e {
namespace {

using namespace mainlayout;

constexpr const char* kEditorTitle = "Yowlpad Fastfile Editor - ";

// Each sound's bytes in a fast file, where the fast-file reader finds them.
std::vector<std::string> soundsIn(const std::string& fastFile) {
    const rffl::FastFileListing listing = rffl::readFastFile(fastFile);
    require(listing.ok(), "the sounds of " + fastFile + " to be listed");
    const std::string bytes = readFile(fastFile);
    std::vector<std::string> out;
    for (const WavRec& rec : listing.recs) out.push_back(bytes.substr(std::size_t(rec.offset), std::size_t(rec.length)));
    return out;
}

class EndToEndEditor : public Session {
protected:
    // Opens the editor from the main window's File menu and loads `fastFile` into it: returns
    // the editor, once its title names the file.
    WindowInfo loadInEditor(const std::string& fastFile) {
        chooseFromMenu(kFileMenu, "n", "File");
        const WindowInfo editor = waitWindow(std::string(kEditorTitle) + "(Untitled.ffl)");
        chooseFromMenuBar(editor, "f", "o", "File");  // Open
        answerFileDialog("Open Fastfile", fastFile);
        waitWindow(kEditorTitle + fastFile);
        return editor;
    }

    // The main window lists Colony.ffl from its fast-file box and imports beep.wav over hum.wav,
    // its second sound: every later sound moves. Returns the file as the import left it.
    std::string importBeepOverHum(const Shot& empty, const std::string& colony, int sounds) {
        const std::string before = readFile(colony);
        chooseFastFile(1);
        waitLinesListed(empty, sounds, "Colony.ffl chosen in the fast-file box");
        x_.click(soundLine(1));
        x_.click(onMain(kImport));
        answerFileDialog("Select Sound To Import", inst_->wavFolder + "/beep.wav");
        require(waitUntil([&] { return readFile(colony) != before; }), "Colony.ffl to change after the import");
        waitLinesListed(empty, sounds, "Colony.ffl listed again after the import");
        return readFile(colony);
    }

    // The editor window `editor`, showing Colony.ffl as `loaded`, adds chirp.wav and saves: the
    // file then holds the imported beep.wav in hum.wav's place, every other sound, and chirp.wav.
    void saveChirpKeepingTheImport(const WindowInfo& editor, const std::string& loaded, const std::string& colony,
                                   const std::string& imported) {
        const std::vector<test::DemoSound> sounds = test::demoFastFiles().at(0).sounds;
        chooseFromMenuBar(editor, "a", "a", "Action");  // Add Wav
        answerFileDialog("Add Wav To FFL", inst_->wavFolder + "/chirp.wav");
        waitWindow(loaded + "*");
        chooseFromMenuBar(editor, "f", "s", "File");  // Save
        require(waitUntil([&] { return readFile(colony) != imported; }), "Colony.ffl to be saved from the editor");
        waitWindow(loaded);
        const std::vector<std::string> saved = soundsIn(colony);
        ASSERT_EQ(saved.size(), sounds.size() + 1);
        for (std::size_t i = 0; i < sounds.size(); ++i)
            EXPECT_EQ(saved[i], i == 1 ? readFile(inst_->wavFolder + "/beep.wav") : sounds[i].bytes) << "sound " << i;
        EXPECT_EQ(saved.back(), readFile(inst_->wavFolder + "/chirp.wav"));
    }

    // Answers the Yes/No question box with Escape, which is No.
    void answerNo(const std::string& title) {
        dismissStrayPopup();
        const WindowInfo box = waitWindow(title);
        x_.focus(box.id);
        x_.key("Escape");
        waitGone(box);
    }
};

TEST_F(EndToEndEditor, SaveAfterAnImportInTheMainWindowAsksToReloadAndKeepsTheImport) {
    const std::string colony = inst_->fastFileFolder + "/Colony.ffl";
    const std::string original = readFile(colony);
    const std::vector<test::DemoSound> sounds = test::demoFastFiles().at(0).sounds;
    startProgram();
    // The empty sound list, taken while the window is known to be drawn whole: when the main
    // window comes back after the editor it may still be painting.
    const Shot empty = soundList();

    // The editor loads Colony.ffl, and is closed again.
    const WindowInfo editor = loadInEditor(colony);
    const std::string loaded = kEditorTitle + colony;
    chooseFromMenuBar(editor, "f", "e", "File");  // Exit
    waitGone(editor);
    require(waitUntil([&] { return mainWindowViewable(); }), "the main window to come back after the editor");

    // The main window imports beep.wav over hum.wav: every later sound moves.
    const std::string imported = importBeepOverHum(empty, colony, int(sounds.size()));
    ASSERT_NE(imported, original);

    // Back in the editor: a change, then Save. The question comes, No keeps everything.
    chooseFromMenu(kFileMenu, "n", "File");
    const WindowInfo back = waitWindow(loaded);
    chooseFromMenuBar(back, "a", "a", "Action");  // Add Wav
    answerFileDialog("Add Wav To FFL", inst_->wavFolder + "/chirp.wav");
    waitWindow(loaded + "*");
    chooseFromMenuBar(back, "f", "s", "File");  // Save
    answerNo("Confirm");
    EXPECT_EQ(readFile(colony), imported) << "Save wrote from the places the sounds had before the import";
    waitWindow(loaded + "*");

    // Save again, and Yes: the document is loaded again from the file as it is now.
    chooseFromMenuBar(back, "f", "s", "File");
    answerMessage("Confirm");  // Enter: Yes
    waitWindow(loaded);
    EXPECT_EQ(readFile(colony), imported);

    // Now a change is saved, and the imported sound is in the file with every other one.
    saveChirpKeepingTheImport(back, loaded, colony, imported);
}

TEST_F(EndToEndEditor, PickerAndEditorShareTheSessionWithTheMainWindow) {
    const std::string colony = inst_->fastFileFolder + "/Colony.ffl";
    const std::string original = readFile(colony);
    const std::vector<test::DemoSound> sounds = test::demoFastFiles().at(0).sounds;
    startProgram();
    const Shot empty = soundList();

    // The patch builder's picker chooses Colony.ffl, its first sound, as the destination of
    // beep.wav; the session opens the file for the main window, which logs the opening.
    x_.click(onMain(kCreatePatch));
    const WindowInfo builder = waitWindow("Create Sound Patch");
    x_.click(in(builder, Area{8 + 288, 6 + 22, 88, 28}));  // Add Wav
    answerFileDialog("Select A Wav To Add To Patch", inst_->wavFolder + "/beep.wav");
    const WindowInfo picker = waitWindow("Select WAV To Replace");
    chooseFromComboBox(in(picker, Area{8 + 10, 62 + 22, 364, 24}), 1, "fast files to replace in");
    x_.click(in(picker, 60, 62 + 52 + 8));          // the first sound listed
    x_.click(in(picker, Area{224, 284, 80, 26}));  // OK
    waitGone(picker);
    x_.click(in(builder, Area{8 + 288, 6 + 176, 88, 28}));  // CLOSE
    waitGone(builder);
    require(waitUntil([&] { return mainWindowViewable(); }), "the main window to come back after the patch builder");

    // The editor loads the same file: the main window logs that opening too.
    const WindowInfo editor = loadInEditor(colony);
    const std::string loaded = kEditorTitle + colony;
    chooseFromMenuBar(editor, "a", "a", "Action");  // Add Wav
    answerFileDialog("Add Wav To FFL", inst_->wavFolder + "/chirp.wav");
    waitWindow(loaded + "*");
    chooseFromMenuBar(editor, "f", "e", "File");  // Exit
    waitGone(editor);
    require(waitUntil([&] { return mainWindowViewable(); }), "the main window to come back after the editor");
    // Neither the picker nor the editor drove the main window, yet it logged both openings.
    const std::string opening = "Attempting to open " + colony + "\r\n";
    const std::string log = activityLog();
    const std::size_t first = log.find(opening);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(opening, first + 1), std::string::npos) << log;

    // The main window imports beep.wav over hum.wav; the session tells the editor.
    const std::string imported = importBeepOverHum(empty, colony, int(sounds.size()));
    ASSERT_NE(imported, original);

    // The editor's Save refuses with the question; Yes loads the file as the import left it,
    // and the next Save keeps the imported sound and adds chirp.wav.
    chooseFromMenu(kFileMenu, "n", "File");
    const WindowInfo back = waitWindow(loaded + "*");
    chooseFromMenuBar(back, "f", "s", "File");  // Save
    answerMessage("Confirm");                   // Enter: Yes
    waitWindow(loaded);
    EXPECT_EQ(readFile(colony), imported) << "Save wrote from the places the sounds had before the import";
    saveChirpKeepingTheImport(back, loaded, colony, imported);
}

TEST_F(EndToEndEditor, SaveWhoseReadBackFailsKeepsTheDocumentMarked) {
    const std::string beep = readFile(inst_->wavFolder + "/beep.wav");
    const std::string chirp = readFile(inst_->wavFolder + "/chirp.wav");
    const std::string target = inst_->outFolder + "/Reread.ffl";
    // The file the editor will write; the disk fails to read it from its second sound on.
    const test::RfflLayout written =
        test::rfflLayout({{"sound\\Env\\MyLevel\\beep.wav", beep}, {"sound\\Env\\MyLevel\\chirp.wav", chirp}});
    inst_->extraEnvironment = {{"YOWLPAD_FAULT_UNREADABLE", target + ":" + std::to_string(written.dataPos[1])}};
    startProgram();

    chooseFromMenu(kFileMenu, "n", "File");
    const WindowInfo editor = waitWindow(std::string(kEditorTitle) + "(Untitled.ffl)");
    for (const char* wav : {"beep.wav", "chirp.wav"}) {
        chooseFromMenuBar(editor, "a", "a", "Action");  // Add Wav
        answerFileDialog("Add Wav To FFL", inst_->wavFolder + "/" + wav);
    }
    waitWindow(std::string(kEditorTitle) + "(Untitled.ffl)*");

    // Saved whole; the read-back fails with the I/O error box; the document stays marked.
    chooseFromMenuBar(editor, "f", "s", "File");  // Save
    answerFileDialog("Save Fastfile As", target);
    answerMessage("Error");
    waitWindow(kEditorTitle + target + "*");
    EXPECT_EQ(readFile(target), written.bytes);

    // Saving is still possible, and writes both sounds again.
    std::filesystem::remove(target);
    chooseFromMenuBar(editor, "f", "s", "File");
    require(waitUntil([&] { return fileExists(target); }), "the second Save to write " + target);
    answerMessage("Error");
    waitWindow(kEditorTitle + target + "*");
    EXPECT_EQ(readFile(target), written.bytes);
}

} // namespace
} // namespace yp::e2e
