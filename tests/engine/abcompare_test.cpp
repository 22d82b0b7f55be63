// A/B playing from any point: the image played from a moment holds exactly the frames from
// there on, in the sound's own rate, channels and width, and reads as the same tone.
#include "sound/abcompare.hpp"
#include "tests/support/tone.hpp"
#include "tests/support/wavgen.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace yp;
using namespace yp::test;

// Each case builds a tone WAV, checks the length the side reports, and then plays it from the
// case's moment.
TEST(ABCompare, PlaysFromAnyMomentInTheSoundsOwnFormat) {
    struct Case {
        const char* what;
        ToneWav wav;
        double from;
    };
    const Case cases[] = {
        {"16-bit mono from the start", {.rate = 22050, .channels = 1, .frames = 22050}, 0.0},
        {"16-bit stereo from half way", {.rate = 22050, .channels = 2, .frames = 22050}, 0.5},
        {"8-bit mono from a quarter", {.rate = 11025, .channels = 1, .frames = 11025, .encoding = Encoding::Pcm8}, 0.25},
        {"float stereo from past its end", {.rate = 44100, .channels = 2, .frames = 4410, .encoding = Encoding::Float32}, 3.0},
    };
    for (const Case& c : cases) {
        const std::string wav = makeWav(c.wav);
        const ab::Side side = ab::sideOf(wav);
        EXPECT_NEAR(side.seconds(), double(c.wav.frames) / c.wav.rate, 1e-9) << c.what;
        const std::string image = ab::imageFrom(side, c.from);
        // Starting at 0 must yield the original bytes unchanged.
        if (c.from == 0.0) {
            EXPECT_EQ(image, wav) << c.what << ": from the start, the sound itself";
            continue;
        }
        const GameWav played = readGameWav(image);
        // Skipped frames are floor(from * rate), capped at the length: stereo 22050 from 0.5 skips
        // 11025, leaving 11025; the float case asks for 132300 and skips only 4410, leaving 0.
        const std::int64_t skipped = std::min<std::int64_t>(std::int64_t(std::floor(c.from * c.wav.rate)), c.wav.frames);
        EXPECT_EQ(played.frames, c.wav.frames - skipped) << c.what;
        EXPECT_EQ(played.rate, c.wav.rate) << c.what;
        EXPECT_EQ(played.channels, c.wav.channels) << c.what;
        // Float input is played as 16-bit, while 8-bit input stays 8-bit.
        EXPECT_EQ(played.bits, c.wav.encoding == Encoding::Pcm8 ? 8 : 16) << c.what;
        // The pitch is checked only on more than 1000 frames: 8-bit from a quarter keeps 11025 -
        // 2756 = 8269 frames, while the float case keeps none.
        if (played.frames > 1000) EXPECT_NEAR(toneFrequency(played.channel[0], played.rate), c.wav.frequency, 2.0) << c.what;
    }
}

TEST(ABCompare, DescribesLoudnessPeakAndLength) {
    // An amplitude of 0.5 peaks at 20·log10(0.5) ≈ -6.02 dB, printed as -6.0 dBFS.
    const ab::Side longOne = ab::sideOf(makeWav({.rate = 22050, .channels = 1, .seconds = 1.0, .amplitude = 0.5}));
    const std::string text = ab::describe(longOne.measure);
    // Only the sign of the loudness value is pinned down, since its exact figure depends on the
    // measurement.
    EXPECT_EQ(text.rfind("loudness -", 0), 0u) << text;
    EXPECT_NE(text.find(" LUFS, peak -6.0 dBFS, 1.00 s"), std::string::npos) << text;
    const ab::Side shortOne = ab::sideOf(makeWav({.rate = 22050, .channels = 1, .seconds = 0.1, .amplitude = 0.5}));
    // A 0.1 s sound is too short for a loudness figure, but its peak and length are still given.
    EXPECT_EQ(ab::describe(shortOne.measure), "loudness unmeasured (short), peak -6.0 dBFS, 0.10 s");
}
