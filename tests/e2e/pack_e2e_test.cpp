// A sound pack from start to end, in a real X server with real pointer and key events: every
// sound of a fast file extracted from the window, two of them changed in the folder, the pack
// applied after its list of changes, and the backup put back from the Restore window.
#include "tests/e2e/session.hpp"

#include "fastfile/rffl.hpp"
#include "tests/support/demogame.hpp"
#include "tests/support/gamerules.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace yp::e2e {
namespace {

using namespace mainlayout;

constexpr int kColonyLine = 1;  // the fast-file box lists "Common", then the catalogue's files

class EndToEndPack : public Session {
protected:
    const std::vector<test::DemoSound>& colony() {
        static const std::vector<test::DemoSound> sounds = test::demoFastFiles().at(0).sounds;
        return sounds;
    }
    // Answers a folder dialog: the folder must exist, as the dialog only accepts one that does.
    void answerFolderDialog(const std::string& title, const std::string& dir) {
        std::filesystem::create_directories(dir);
        answerFileDialog(title, dir);
    }
    // Whether an area of a window shows something other than it did in `before`.
    bool changedFrom(const Shot& before) {
        return x_.grab(before.x, before.y, before.width, before.height).pixels != before.pixels;
    }
};

TEST_F(EndToEndPack, ExtractAllChangeTwoApplyThePackAndRestoreTheBackup) {
    const std::string fastFile = inst_->fastFileFolder + "/Colony.ffl";
    const std::string original = readFile(fastFile);
    const std::string pack = inst_->outFolder + "/colony-pack";
    startProgram();
    const Shot empty = soundList();
    chooseFastFile(kColonyLine);
    waitLinesListed(empty, int(colony().size()), "Colony.ffl chosen in the fast-file box");

    // Action, Extract All Sounds: every sound into the folder, with its manifest.
    chooseFromMenu(kActionMenu, "a", "Action");
    answerFolderDialog("Extract All Sounds To", pack);
    answerMessage("Yowlpad");   // "Extracted 4 sounds of Colony.ffl to ..."
    for (const test::DemoSound& sound : colony()) EXPECT_EQ(readFile(pack + "/" + sound.name), sound.bytes) << sound.name;
    EXPECT_TRUE(fileExists(pack + "/pack.json"));

    // The modder changes two of them with another program.
    const std::string beep = readFile(inst_->wavFolder + "/beep.wav");
    const std::string chirp = readFile(inst_->wavFolder + "/chirp.wav");
    ASSERT_FALSE(beep.empty());
    ASSERT_FALSE(chirp.empty());
    std::filesystem::copy_file(inst_->wavFolder + "/beep.wav", pack + "/hum.wav", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(inst_->wavFolder + "/chirp.wav", pack + "/alarm.wav", std::filesystem::copy_options::overwrite_existing);

    // Action, Apply Sound Pack: the list of changes comes up before anything is written.
    chooseFromMenu(kActionMenu, "y", "Action");
    answerFolderDialog("Apply Sound Pack From", pack);
    const WindowInfo changes = waitWindow("Apply Sound Pack");
    waitSettled(changes, Area{12, 40, 300, 60}, "the list of changes");
    EXPECT_EQ(readFile(fastFile), original) << "nothing is written while the list of changes is shown";
    x_.focus(changes.id);
    x_.key("Return");           // OK
    waitGone(changes);
    answerMessage("Yowlpad");   // "Applied 2 sounds to Colony.ffl."
    require(waitUntil([&] { return readFile(fastFile) != original; }), "Colony.ffl to hold the pack");
    waitLinesListed(empty, int(colony().size()), "Colony.ffl listed again after the apply");

    // Exactly the two changed sounds differ, as the game reads the file; one backup holds the original.
    const auto byTable = test::readByTable(readFile(fastFile));
    ASSERT_TRUE(byTable.has_value());
    ASSERT_EQ(byTable->size(), colony().size());
    for (std::size_t i = 0; i < colony().size(); ++i) {
        const std::string expected = colony()[i].name == "hum.wav" ? beep : colony()[i].name == "alarm.wav" ? chirp : colony()[i].bytes;
        EXPECT_EQ((*byTable)[i].data, expected) << colony()[i].name;
    }
    EXPECT_EQ(readFile(inst_->fastFileFolder + "/Colony.bak"), original);
    EXPECT_FALSE(fileExists(inst_->fastFileFolder + "/tmp.ffl"));

    // Action, Restore Fastfiles: selecting the backup lists what changed beside it.
    chooseFromMenu(kActionMenu, "s", "Action");
    const WindowInfo restore = waitWindow("Restore Fastfiles");
    const Shot backups = waitSettled(restore, Area{24, 44, 178, 140}, "the list of backups");
    const Shot changeList = waitSettled(restore, Area{242, 40, 400, 160}, "the list of changes");
    x_.click(in(restore, 60, 54));                        // the one backup listed
    require(waitUntil([&] { return changedFrom(backups); }), "the click to select the backup listed");
    require(waitUntil([&] { return changedFrom(changeList); }), "the changes since the backup to be listed");
    x_.click(in(restore, Area{16, 200, 90, 28}));         // Restore
    answerMessage("Yowlpad");                             // "Colony.ffl Restored!"
    require(waitUntil([&] { return readFile(fastFile) == original; }), "Colony.ffl to be restored from its backup");
    EXPECT_FALSE(fileExists(inst_->fastFileFolder + "/Colony.bak"));
    x_.click(in(restore, Area{120, 200, 90, 28}));        // Close
    waitGone(restore);
    require(waitUntil([&] { return mainWindowViewable(); }), "the main window to come back after Restore Fastfiles");
}

} // namespace
} // namespace yp::e2e
