/*
 * Checks readWavInfo, which reads a WAV header at an offset inside a file and turns it into
 * display lines: whether the sound is PCM, then its rate, channel count and sample size. One test
 * sets each field and expects only that field's line to change. The other cuts the file or moves
 * the offset so that a read fails, and expects a WavInfoError carrying the lines made before that
 * read.
 */
#include "sound/wavinfo.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

using namespace yp;
using namespace yp::test;
using Lines = std::vector<std::string>;

TEST(WavInfo, ValueLinesComeFromTheirOwnHeaderFields) {
    struct Case { const char* what; WavSpec spec; Lines want; };
    // Only tag 1 gives YES. Counts of 1 and 2 are named Mono and Stereo, and any other count, zero
    // included, shows as Channels. A rate of 4294967295 must print as that number, not as -1.
    const std::vector<Case> cases = {
        {"16-bit stereo PCM", {.rate = 22050, .channels = 2, .bits = 16}, {"YES", "22050 Hz", "2 Stereo", "16 bit"}},
        {"96 kHz mono 24-bit", {.rate = 96000, .channels = 1, .bits = 24}, {"YES", "96000 Hz", "1 Mono", "24 bit"}},
        {"ADPCM is not PCM", {.rate = 11025, .channels = 1, .bits = 4, .formatTag = 2}, {"NO", "11025 Hz", "1 Mono", "4 bit"}},
        {"tag 257 is not PCM", {.rate = 8000, .channels = 1, .bits = 8, .formatTag = 257}, {"NO", "8000 Hz", "1 Mono", "8 bit"}},
        {"six channels", {.rate = 48000, .channels = 6, .bits = 16}, {"YES", "48000 Hz", "6 Channels", "16 bit"}},
        {"no channels", {.rate = 48000, .channels = 0, .bits = 16}, {"YES", "48000 Hz", "0 Channels", "16 bit"}},
        {"rate read unsigned", {.rate = 4294967295u, .channels = 2, .bits = 8}, {"YES", "4294967295 Hz", "2 Stereo", "8 bit"}},
    };
    for (const auto& c : cases) {
        TempDir d;
        // The sound sits at 4096 inside a larger file, as in a fast file.
        const std::string path = d.write("a.ffl", std::string(4096, 'z') + wavBytes(c.spec) + "tail");
        EXPECT_EQ(wavinfo::readWavInfo(path, 4096), c.want) << c.what;
    }
}

// Fields are read one by one in the order tag, rate, channels, bits; a read that fails leaves
// the lines already produced.
TEST(WavInfo, FailedReadKeepsTheLinesBeforeIt) {
    const std::string w = wavBytes(22050, 2, 16, 100);
    struct Case { const char* what; std::size_t keep; std::int64_t offset; Lines want; };
    // Keeping 24 bytes leaves the tag whole but cuts the rate. Because the rate is read before the
    // channels, only YES comes back, even though the channel field lies inside the file.
    const std::vector<Case> cases = {
        {"header cut before the tag", 21, 0, {}},
        {"cut inside the rate, channels still readable", 24, 0, {"YES"}},
        {"cut before the bits", 34, 0, {"YES", "22050 Hz", "2 Stereo"}},
        {"offset past the end", w.size(), 10000, {}},
        {"negative offset", w.size(), -30, {}},
    };
    for (const auto& c : cases) {
        TempDir d;
        const std::string path = d.write("a.ffl", w.substr(0, c.keep));
        try {
            wavinfo::readWavInfo(path, c.offset);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const wavinfo::WavInfoError& e) {
            EXPECT_EQ(e.message, kReadBeyondEnd) << c.what;
            EXPECT_EQ(e.lines, c.want) << c.what;
        }
    }
    // A file that cannot be opened fails at "open" with no lines.
    TempDir d;
    try {
        wavinfo::readWavInfo(d.file("none.ffl"), 0);
        ADD_FAILURE() << "a missing file gave lines";
    } catch (const wavinfo::WavInfoError& e) {
        EXPECT_EQ(e.operation, "open");
        EXPECT_TRUE(e.lines.empty());
    }
}
