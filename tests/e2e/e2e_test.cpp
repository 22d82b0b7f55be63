// The built yowlpad in a real X server, driven by real pointer and key events only: each
// test installs it afresh with a demo game, starts it, works it the way a user would, and
// checks the files on disk and what is on the screen.
#include "tests/e2e/session.hpp"

#include "fastfile/rffl.hpp"
#include "tests/support/demogame.hpp"

#include <gtest/gtest.h>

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

class EndToEnd : public Session {};

TEST_F(EndToEnd, FastFileChosenInTheBoxListsItsSounds) {
    startProgram();
    const Shot empty = soundList();
    chooseFastFile(kColonyLine);
    waitLinesListed(empty, int(colonySounds().size()), "Colony.ffl chosen in the fast-file box");

    const std::string log = activityLog();
    EXPECT_NE(log.find("Attempting to open " + inst_->fastFileFolder + "/Colony.ffl\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Is A Fast File\r\n"), std::string::npos) << log;
}

TEST_F(EndToEnd, SelectedSoundPlaysThroughTheSoundDevice) {
    startProgram();
    const Shot empty = soundList();
    chooseFastFile(kColonyLine);
    waitLinesListed(empty, int(colonySounds().size()), "Colony.ffl chosen in the fast-file box");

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

} // namespace
} // namespace yp::e2e
