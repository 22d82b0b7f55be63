// The built yowlpad in a real X server, driven by real pointer and key events only: each
// test installs it afresh with a demo game, starts it, works it the way a user would, and
// checks the files on disk and what is on the screen.
#include "tests/e2e/session.hpp"

#include "fastfile/rffl.hpp"
#include "patch/companions.hpp"
#include "platform/registry.hpp"
#include "tests/support/demogame.hpp"
#include "tests/support/gamerules.hpp"
#include "tests/support/othermeter.hpp"
#include "tests/support/tempdir.hpp"
#include "tests/support/tone.hpp"
#include "tests/support/wavgen.hpp"

#include <gtest/gtest.h>

#include <QImage>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace yp::e2e {
namespace {

using namespace mainlayout;

// The fast-file box lists "Common", then the catalogue's sound fast files in order.
constexpr int kColonyLine = 1;

const std::vector<test::DemoSound>& colonySounds() {
    static const std::vector<test::DemoSound> sounds = test::demoFastFiles().at(0).sounds;
    return sounds;
}

// The samples of a demo sound (its canonical 44-byte header left out), as a sound device plays them.
std::string samplesOf(const test::DemoSound& sound, std::size_t bytes) { return sound.bytes.substr(44, bytes); }

class EndToEnd : public Session {
protected:
    // Starts the program and lists Colony.ffl through the fast-file box; the sound list as it
    // was drawn empty, to tell listed lines by.
    Shot startWithColonyListed() {
        startProgram();
        const Shot empty = soundList();
        chooseFastFile(kColonyLine);
        waitLinesListed(empty, int(colonySounds().size()), "Colony.ffl chosen in the fast-file box");
        return empty;
    }
};

TEST_F(EndToEnd, FastFileChosenInTheBoxListsItsSounds) {
    startWithColonyListed();

    const std::string log = activityLog();
    EXPECT_NE(log.find("Attempting to open " + inst_->fastFileFolder + "/Colony.ffl\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Is A Fast File\r\n"), std::string::npos) << log;
}

TEST_F(EndToEnd, SelectedSoundPlaysThroughTheSoundDevice) {
    startWithColonyListed();

    // The sound list's popup menu plays the selected sound.
    x_.click(soundLine(2));
    x_.click(soundLine(2), 3);
    std::optional<WindowInfo> menu;
    require(waitUntil([&] { return (menu = x_.popup()).has_value(); }), "the sound list's popup menu to open");
    // "&Play Sound" is its first item (its letter is Properties' too, so it is clicked).
    x_.click(in(*menu, 40, 10));
    const std::string vent = samplesOf(colonySounds()[2], 8192);
    require(waitUntil([&] { return readFile(inst_->audioFile).find(vent) != std::string::npos; }),
            "the samples of vent.wav (chosen with Play Sound) to reach the sound device");

    // A double click plays the line clicked.
    x_.doubleClick(soundLine(1));
    const std::string hum = samplesOf(colonySounds()[1], 8192);
    require(waitUntil([&] { return readFile(inst_->audioFile).find(hum) != std::string::npos; }),
            "the samples of hum.wav (double-clicked) to reach the sound device");
}

// The bytes of sound `index` of a fast file, where the fast-file reader finds them.
std::string soundBytes(const std::string& fastFile, std::size_t index) {
    const rffl::FastFileListing listing = rffl::readFastFile(fastFile);
    require(listing.ok() && index < listing.recs.size(), "sound " + std::to_string(index) + " listed in " + fastFile);
    const WavRec& rec = listing.recs[index];
    return readFile(fastFile).substr(std::size_t(rec.offset), std::size_t(rec.length));
}

TEST_F(EndToEnd, ExtractedSoundIsTheSoundInTheFastFile) {
    startWithColonyListed();

    x_.click(soundLine(3));
    x_.click(onMain(kExtract));
    const std::string saved = inst_->outFolder + "/alarm-copy.wav";
    answerFileDialog("Save Sound To File", saved);
    require(waitUntil([&] { return fileExists(saved); }), "the extracted sound to be written to " + saved);

    const std::string colony = inst_->fastFileFolder + "/Colony.ffl";
    EXPECT_EQ(readFile(saved), soundBytes(colony, 3));
    EXPECT_EQ(readFile(saved), colonySounds()[3].bytes);
}

TEST_F(EndToEnd, ImportReplacesOneSoundAndRestoreBringsTheOriginalBack) {
    const std::string colony = inst_->fastFileFolder + "/Colony.ffl";
    const std::string original = readFile(colony);
    const std::string beep = readFile(inst_->wavFolder + "/beep.wav");
    const Shot empty = startWithColonyListed();

    x_.click(soundLine(1));
    x_.click(onMain(kImport));
    answerFileDialog("Select Sound To Import", inst_->wavFolder + "/beep.wav");
    require(waitUntil([&] { return readFile(colony) != original; }), "Colony.ffl to change after the import");
    waitLinesListed(empty, int(colonySounds().size()), "Colony.ffl listed again after the import");

    // The backup holds the file as it was; the fast file holds beep.wav in hum.wav's place
    // and every other sound as before.
    EXPECT_EQ(readFile(inst_->fastFileFolder + "/Colony.bak"), original);
    EXPECT_FALSE(fileExists(inst_->fastFileFolder + "/tmp.ffl"));
    const rffl::FastFileListing listing = rffl::readFastFile(colony);
    ASSERT_TRUE(listing.ok());
    ASSERT_EQ(listing.recs.size(), colonySounds().size());
    for (std::size_t i = 0; i < listing.recs.size(); ++i) {
        EXPECT_EQ(listing.recs[i].name, colonySounds()[i].name) << "sound " << i;
        EXPECT_EQ(soundBytes(colony, i), i == 1 ? beep : colonySounds()[i].bytes) << "sound " << i;
    }
    const std::string log = activityLog();
    EXPECT_NE(log.find("Importing " + inst_->wavFolder + "/beep.wav To Overwrite hum.wav In Colony.ffl"), std::string::npos)
        << log;

    // Action, Restore Fastfiles: the window lists the one backup; the main window waits hidden.
    chooseFromMenu(kActionMenu, "s", "Action");
    const WindowInfo restore = waitWindow("Restore Fastfiles");
    EXPECT_FALSE(mainWindowViewable()) << "the main window stays hidden while Restore Fastfiles is shown";
    const Area backups{24, 44, 178, 140};
    const Shot listed = waitSettled(restore, backups, "the list of backups");
    x_.click(in(restore, 60, 54));                        // the first backup listed
    require(waitUntil([&] { return x_.grab(listed.x, listed.y, listed.width, listed.height).pixels != listed.pixels; }),
            "the click to select the backup listed");
    x_.click(in(restore, Area{16, 200, 90, 28}));         // Restore
    answerMessage("Yowlpad");                             // "Colony.ffl Restored!"
    require(waitUntil([&] { return readFile(colony) == original; }), "Colony.ffl to be restored from its backup");
    EXPECT_FALSE(fileExists(inst_->fastFileFolder + "/Colony.bak"));
    x_.click(in(restore, Area{120, 200, 90, 28}));        // Close
    waitGone(restore);
    require(waitUntil([&] { return mainWindowViewable(); }), "the main window to come back after Restore Fastfiles");
}

// A modder's float export goes over a sound: the warning box says the game will not play it,
// and its default button, Convert, puts a game-ready copy of the same length in its place,
// which the fast file lists back and the game reads by its table.
TEST_F(EndToEnd, ImportOfAFloatWavWarnsAndConvertWritesASoundTheGamePlays) {
    const std::string colony = inst_->fastFileFolder + "/Colony.ffl";
    const std::string original = readFile(colony);
    const std::string roar = inst_->outFolder + "/roar.wav";
    test::writeWav(roar, {.rate = 48000, .channels = 2, .seconds = 2.0, .encoding = test::Encoding::Float32});
    const Shot empty = startWithColonyListed();

    x_.click(soundLine(1));
    x_.click(onMain(kImport));
    answerFileDialog("Select Sound To Import", roar);
    answerMessage("Warning");
    require(waitUntil([&] { return readFile(colony) != original; }), "Colony.ffl to change after the import");
    waitLinesListed(empty, int(colonySounds().size()), "Colony.ffl listed again after the import");

    const rffl::FastFileListing listing = rffl::readFastFile(colony);
    ASSERT_TRUE(listing.ok());
    ASSERT_EQ(listing.recs.size(), colonySounds().size());
    const auto byTable = test::readByTable(readFile(colony));
    ASSERT_TRUE(byTable.has_value());
    ASSERT_EQ(byTable->size(), colonySounds().size());
    for (std::size_t i = 0; i < listing.recs.size(); ++i) {
        EXPECT_EQ(listing.recs[i].name, colonySounds()[i].name) << "sound " << i;
        EXPECT_EQ((*byTable)[i].data, soundBytes(colony, i)) << "sound " << i;
        if (i != 1) {
            EXPECT_EQ((*byTable)[i].data, colonySounds()[i].bytes) << "sound " << i;
        }
    }
    const test::GameWav converted = test::readGameWav((*byTable)[1].data);
    EXPECT_EQ(converted.bits, 16);
    EXPECT_LE(converted.dataBytes, 250000);
    EXPECT_NEAR(double(converted.frames) / converted.rate, 2.0, 1.0 / converted.rate);
    const std::string log = activityLog();
    EXPECT_NE(log.find("Importing " + roar + " To Overwrite hum.wav In Colony.ffl"), std::string::npos) << log;
    EXPECT_NE(log.find("Converted " + roar + " To 16-bit "), std::string::npos) << log;
}

// A modder's quiet recording goes over hum.wav with "Match loudness to the original" ticked in
// the import's file dialog: the sound the game reads in its place is as loud as hum.wav was,
// by another meter than the program's.
TEST_F(EndToEnd, ImportWithMatchLoudnessWritesASoundAsLoudAsTheOriginal) {
    if (!test::haveLoudnessTools()) GTEST_SKIP() << "sox, ffmpeg and espeak-ng are needed";
    const std::string colony = inst_->fastFileFolder + "/Colony.ffl";
    const std::string original = readFile(colony);
    test::TempDir work;
    const std::string hum = work.write("hum.wav", colonySounds()[1].bytes);
    const double humLufs = test::otherMeter(hum).lufs;
    const std::string quiet = test::soxMade(work, "quiet.wav", {"-r", "22050", "-c", "2", "-b", "16", "synth", "1", "pinknoise", "vol", "0.02"});
    ASSERT_GT(humLufs - test::otherMeter(quiet).lufs, 10.0) << "the recording must start far quieter than hum.wav";
    const Shot empty = startWithColonyListed();

    x_.click(soundLine(1));
    x_.click(onMain(kImport));
    answerFileDialog("Select Sound To Import", quiet, {"m"});
    require(waitUntil([&] { return readFile(colony) != original; }), "Colony.ffl to change after the import");
    waitLinesListed(empty, int(colonySounds().size()), "Colony.ffl listed again after the import");

    const auto byTable = test::readByTable(readFile(colony));
    ASSERT_TRUE(byTable.has_value());
    ASSERT_EQ(byTable->size(), colonySounds().size());
    test::readGameWav((*byTable)[1].data);  // a sound the game plays
    EXPECT_NEAR(test::otherMeter(work.write("back.wav", (*byTable)[1].data)).lufs, humLufs, 0.5);
    for (std::size_t i = 0; i < byTable->size(); ++i)
        if (i != 1) EXPECT_EQ((*byTable)[i].data, colonySounds()[i].bytes) << "sound " << i;
    EXPECT_NE(activityLog().find("Prepared " + quiet + ": loudness "), std::string::npos);
}

TEST_F(EndToEnd, EditorComposesSavesAndRegistersAFastFile) {
    const std::string catalogue = inst_->fastFileFolder + "/FFINFO.TXT";
    const std::string catalogueBefore = readFile(catalogue);
    const std::string beep = readFile(inst_->wavFolder + "/beep.wav");
    const std::string chirp = readFile(inst_->wavFolder + "/chirp.wav");
    startProgram();

    chooseFromMenu(kFileMenu, "n", "File");
    const WindowInfo editor = waitWindow("Yowlpad Fastfile Editor - (Untitled.ffl)");
    EXPECT_FALSE(mainWindowViewable()) << "the main window stays hidden while the editor is shown";
    for (const char* wav : {"beep.wav", "chirp.wav"}) {
        chooseFromMenuBar(editor, "a", "a", "Action");  // Add Wav
        answerFileDialog("Add Wav To FFL", inst_->wavFolder + "/" + wav);
    }
    waitWindow("Yowlpad Fastfile Editor - (Untitled.ffl)*");

    const std::string saved = inst_->fastFileFolder + "/MyLevel.ffl";
    chooseFromMenuBar(editor, "f", "s", "File");  // Save
    answerFileDialog("Save Fastfile As", saved);
    waitWindow("Yowlpad Fastfile Editor - " + saved);

    chooseFromMenuBar(editor, "a", "e", "Action");  // Register FFL
    require(waitUntil([&] { return readFile(catalogue) != catalogueBefore; }), "FFINFO.TXT to be written");

    EXPECT_EQ(readFile(catalogue), catalogueBefore + "sound\\Env\\MyLevel;MyLevel.ffl\r\n");
    const rffl::FastFileListing listing = rffl::readFastFile(saved);
    ASSERT_TRUE(listing.ok());
    ASSERT_EQ(listing.recs.size(), 2u);
    EXPECT_EQ(listing.recs[0].name, "beep.wav");
    EXPECT_EQ(listing.recs[1].name, "chirp.wav");
    EXPECT_EQ(listing.recs[0].path, "sound\\Env\\MyLevel");
    EXPECT_EQ(soundBytes(saved, 0), beep);
    EXPECT_EQ(soundBytes(saved, 1), chirp);
}

std::uint32_t le32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes.at(at + std::size_t(i)));
    return v;
}

TEST_F(EndToEnd, PatchGoesToThePatchEditor) {
    // The test companion stands in for the patch editor, installed where its key says.
    const std::string fake = YOWLPAD_FAKE_COMPANION;
    const std::string companionFolder = inst_->root + "/Patchwright";
    std::filesystem::create_directories(companionFolder);
    std::filesystem::copy_file(fake, companionFolder + "/" + kPatchwright.executable);
    FileRegistry registry(inst_->registryFile);
    ASSERT_NO_THROW(registry.createKey(kPatchwright.key));
    ASSERT_NO_THROW(registry.writeString(kPatchwright.key, kCompanionPathValue, companionFolder + "/"));
    const std::string received = inst_->outFolder + "/received.bin";
    const std::string launched = inst_->outFolder + "/launched.txt";
    inst_->extraEnvironment = {{"YP_FAKE_RECEIVED", received}, {"YP_FAKE_LAUNCH", launched}};
    const std::string beep = readFile(inst_->wavFolder + "/beep.wav");
    // The companion outlives the program; it is ended by the pid it wrote down.
    struct EndCompanion {
        std::string record;
        ~EndCompanion() {
            if (const long pid = std::atol(readFile(record).c_str()); pid > 0) ::kill(pid_t(pid), SIGTERM);
        }
    } endCompanion{launched};
    startProgram();

    x_.click(onMain(kCreatePatch));
    const WindowInfo builder = waitWindow("Create Sound Patch");
    EXPECT_FALSE(mainWindowViewable()) << "the main window stays hidden while the patch builder is shown";
    x_.click(in(builder, Area{8 + 288, 6 + 22, 88, 28}));  // Add Wav
    answerFileDialog("Select A Wav To Add To Patch", inst_->wavFolder + "/beep.wav");
    // beep.wav replaces the third sound of Colony.ffl.
    const WindowInfo picker = waitWindow("Select WAV To Replace");
    chooseFromComboBox(in(picker, Area{8 + 10, 62 + 22, 364, 24}), kColonyLine, "fast files to replace in");
    x_.click(in(picker, 60, 62 + 52 + 8));  // the first sound listed
    x_.key("Down");
    x_.key("Down");
    x_.click(in(picker, Area{224, 284, 80, 26}));  // OK
    waitGone(picker);
    x_.click(in(builder, Area{8 + 288, 6 + 90, 88, 28}));  // Create Patch

    require(waitUntil([&] { return fileExists(received); }), "the patch editor to receive the patch");

    // dwData, the block's size, then "RFFL", one member: its destination in 260 bytes, its size, the WAV.
    const std::string frame = readFile(received);
    ASSERT_GE(frame.size(), 8u + 8u + 264u);
    EXPECT_EQ(le32(frame, 0), 2u);
    EXPECT_EQ(le32(frame, 4), frame.size() - 8);
    const std::string block = frame.substr(8);
    EXPECT_EQ(block.substr(0, 4), "RFFL");
    EXPECT_EQ(le32(block, 4), 1u);
    const std::string destination = "sound\\Env\\Colony\\vent.wav";
    EXPECT_EQ(block.substr(8, 260), destination + std::string(260 - destination.size(), '\0'));
    EXPECT_EQ(le32(block, 268), beep.size());
    EXPECT_EQ(block.substr(272), beep);
}

TEST_F(EndToEnd, SkinChosenInTheSelectorDressesTheWindowAfterARestart) {
    // Installed with the default skin in use.
    const std::string current = inst_->programFolder + "/currentskin.cfg";
    std::ofstream(current, std::ios::binary) << "default\r\n";
    startProgram();
    const std::string defaultBackground = inst_->programFolder + "/skins/default/bg.bmp";
    require(waitUntil([&] { return fileExists(defaultBackground); }), "the default skin to be written at start-up");
    const QImage builtIn(QString::fromStdString(defaultBackground));
    const QImage metal(QString::fromStdString(inst_->programFolder + "/skins/Metal/bg.bmp"));
    ASSERT_FALSE(builtIn.isNull());
    ASSERT_FALSE(metal.isNull());
    const auto shot = [this] {
        const WindowInfo w = mainWindow();
        return x_.grab(w.x, w.y, w.width, w.height);
    };
    EXPECT_GT(backgroundShowing(shot(), builtIn), 0.95);
    EXPECT_LT(backgroundShowing(shot(), metal), 0.5);

    // Options, Skins: the selector opens on the skin in use; the next line is Metal.
    chooseNextSkin();
    require(waitUntil([&] { return readFile(current) == "Metal\r\n"; }), "currentskin.cfg to name Metal");
    EXPECT_TRUE(waitUntil([&] { return backgroundShowing(shot(), metal) > 0.95; }))
        << "OK puts the chosen skin on the window at once; it shows " << backgroundShowing(shot(), metal)
        << " of Metal's background and " << backgroundShowing(shot(), builtIn) << " of the built-in one";

    exitThroughExitButton();
    startProgram();
    EXPECT_GT(backgroundShowing(shot(), metal), 0.95);
    EXPECT_LT(backgroundShowing(shot(), builtIn), 0.5);
}

// Installed as shipped but with no skin chosen yet: the selector selects nothing, so OK saves
// nothing until a skin is picked. Metal is picked and kept over a restart, then the built-in
// skin is picked again: the built-in look comes back, and its shipped folder is untouched.
TEST_F(EndToEnd, SkinSelectorSavesOnlyAPickedSkinAndTheBuiltInLookComesBack) {
    const std::string current = inst_->programFolder + "/currentskin.cfg";
    ASSERT_FALSE(fileExists(current));
    const std::string defaultFolder = inst_->programFolder + "/skins/default";
    const QImage builtIn(QString::fromStdString(defaultFolder + "/bg.bmp"));
    const QImage metal(QString::fromStdString(inst_->programFolder + "/skins/Metal/bg.bmp"));
    ASSERT_FALSE(builtIn.isNull()) << "the built-in skin is not shipped";
    ASSERT_FALSE(metal.isNull());
    const auto shot = [this] {
        const WindowInfo w = mainWindow();
        return x_.grab(w.x, w.y, w.width, w.height);
    };
    const auto showing = [&](const QImage& picture, const std::string& what) {
        EXPECT_TRUE(waitUntil([&] { return backgroundShowing(shot(), picture) > 0.95; }))
            << what << ": the window shows " << backgroundShowing(shot(), picture) << " of the background expected";
    };
    const Area skinList{8 + 8, 8 + 24, 105, 145};
    const Area ok{264, 224, 75, 25};
    const auto list = [&](const WindowInfo& w) { return x_.grab(w.x + skinList.x, w.y + skinList.y, skinList.width, skinList.height); };
    // Options, Skins; with no skin to open on, the error box comes first.
    const auto openSelector = [&](bool nothingToOpenOn) {
        chooseFromMenu(kOptionsMenu, "s", "Options");
        if (nothingToOpenOn) answerMessage("Yowlpad");  // "Skin Loading Error..Check cfg files and dirs"
        const WindowInfo selector = waitWindow("Skin Selector:");
        x_.focus(selector.id);
        waitSettled(selector, skinList, "the selector's skin list");
        return selector;
    };
    // A click on the list's first line ([default]), waited for until the list is drawn anew.
    const auto pickFirst = [&](const WindowInfo& selector) {
        const Shot before = list(selector);
        x_.click(in(selector, skinList.x + 30, skinList.y + 8));
        require(waitUntil([&] { return list(selector).pixels != before.pixels; }), "the click to select the first skin");
        return waitSettled(selector, skinList, "the skin list, its first line clicked");
    };
    const auto pressOk = [&](const WindowInfo& selector) {
        x_.click(in(selector, ok));
        waitGone(selector);
    };

    startProgram();
    showing(builtIn, "at the first start");

    // The window has the keyboard, yet no skin is chosen: OK writes nothing.
    pressOk(openSelector(true));
    EXPECT_FALSE(fileExists(current)) << "OK with no skin picked wrote \"" << readFile(current) << "\"";
    showing(builtIn, "after OK with no skin picked");

    // The first line, then Down: Metal.
    WindowInfo selector = openSelector(true);
    const Shot onFirst = pickFirst(selector);
    x_.key("Down");
    require(waitUntil([&] { return list(selector).pixels != onFirst.pixels; }),
            "Down to move the skin list's selection to Metal");
    pressOk(selector);
    require(waitUntil([&] { return readFile(current) == "Metal\r\n"; }), "currentskin.cfg to name Metal");
    showing(metal, "after Metal was picked");

    exitThroughExitButton();
    startProgram();
    showing(metal, "after a restart on Metal");

    // Back to the built-in skin: the selector opens on Metal, the first line is the built-in skin.
    selector = openSelector(false);
    pickFirst(selector);
    pressOk(selector);
    require(waitUntil([&] { return readFile(current) == "default\r\n"; }), "currentskin.cfg to name default");
    showing(builtIn, "after the built-in skin was picked again");

    exitThroughExitButton();
    startProgram();
    showing(builtIn, "after a restart on the built-in skin");
    for (const auto& entry : std::filesystem::directory_iterator(buildFolder() + "/skins/default"))
        EXPECT_EQ(readFile(defaultFolder + "/" + entry.path().filename().string()), readFile(entry.path().string()))
            << entry.path().filename() << " of the built-in skin changed";
}

} // namespace
} // namespace yp::e2e
