// The fast-file editor in the installed program, when the file it works on changes under it
// or cannot be read back after a save: every sound the user has must survive.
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

class EndToEndEditor : public Session {
protected:
    // Answers the Yes/No question box with Escape, which is No.
    void answerNo(const std::string& title) {
        dismissStrayPopup();
        const WindowInfo box = waitWindow(title);
        x_.focus(box.id);
        x_.key("Escape");
        waitGone(box);
    }
};

// Each sound's bytes in a fast file, where the fast-file reader finds them.
std::vector<std::string> soundsIn(const std::string& fastFile) {
    const rffl::FastFileListing listing = rffl::readFastFile(fastFile);
    require(listing.ok(), "the sounds of " + fastFile + " to be listed");
    const std::string bytes = readFile(fastFile);
    std::vector<std::string> out;
    for (const WavRec& rec : listing.recs) out.push_back(bytes.substr(std::size_t(rec.offset), std::size_t(rec.length)));
    return out;
}

TEST_F(EndToEndEditor, SaveAfterAnImportInTheMainWindowAsksToReloadAndKeepsTheImport) {
    const std::string colony = inst_->fastFileFolder + "/Colony.ffl";
    const std::string original = readFile(colony);
    const std::string beep = readFile(inst_->wavFolder + "/beep.wav");
    const std::string chirp = readFile(inst_->wavFolder + "/chirp.wav");
    const std::vector<test::DemoSound> sounds = test::demoFastFiles().at(0).sounds;
    startProgram();
    // The empty sound list, taken while the window is known to be drawn whole: when the main
    // window comes back after the editor it may still be painting.
    const Shot empty = soundList();

    // The editor loads Colony.ffl, and is closed again.
    chooseFromMenu(kFileMenu, "n", "File");
    const WindowInfo editor = waitWindow(std::string(kEditorTitle) + "(Untitled.ffl)");
    chooseFromMenuBar(editor, "f", "o", "File");  // Open
    answerFileDialog("Open Fastfile", colony);
    const std::string loaded = kEditorTitle + colony;
    waitWindow(loaded);
    chooseFromMenuBar(editor, "f", "e", "File");  // Exit
    waitGone(editor);
    require(waitUntil([&] { return mainWindowViewable(); }), "the main window to come back after the editor");

    // The main window imports beep.wav over hum.wav: every later sound moves.
    chooseFastFile(1);
    waitLinesListed(empty, int(sounds.size()), "Colony.ffl chosen in the fast-file box");
    x_.click(soundLine(1));
    x_.click(onMain(kImport));
    answerFileDialog("Select Sound To Import", inst_->wavFolder + "/beep.wav");
    require(waitUntil([&] { return readFile(colony) != original; }), "Colony.ffl to change after the import");
    waitLinesListed(empty, int(sounds.size()), "Colony.ffl listed again after the import");
    const std::string imported = readFile(colony);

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
    chooseFromMenuBar(back, "a", "a", "Action");
    answerFileDialog("Add Wav To FFL", inst_->wavFolder + "/chirp.wav");
    waitWindow(loaded + "*");
    chooseFromMenuBar(back, "f", "s", "File");
    require(waitUntil([&] { return readFile(colony) != imported; }), "Colony.ffl to be saved from the editor");
    waitWindow(loaded);
    const std::vector<std::string> saved = soundsIn(colony);
    ASSERT_EQ(saved.size(), sounds.size() + 1);
    for (std::size_t i = 0; i < sounds.size(); ++i) EXPECT_EQ(saved[i], i == 1 ? beep : sounds[i].bytes) << "sound " << i;
    EXPECT_EQ(saved.back(), chirp);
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
