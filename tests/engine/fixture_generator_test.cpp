// The hand-built WAV generator and the tone reader the check's and the converter's tests rely
// on: WAV bytes against layouts worked out by hand, the reader's refusals, and the pitch and
// level measured on tones of known frequency and gain.
#include "tests/support/tone.hpp"
#include "tests/support/wavgen.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace yp::test;

namespace {

std::string bytes(std::initializer_list<unsigned> list) {
    std::string s;
    for (unsigned b : list) s += char(b);
    return s;
}

} // namespace

// Rate 4 Hz and a 1 Hz tone put the samples at sin 0, sin 90°, sin 180°, sin 270°: 0, +a, 0, -a.
TEST(FixtureGenerator, WavBytesAreTheLayoutsWorkedOutByHand) {
    struct Case {
        const char* what;
        ToneWav made;
        std::string expected;
    };
    const ToneWav quarter{.rate = 4, .frames = 4, .frequency = 1, .amplitude = 0.25};
    ToneWav stereoFloat = quarter;
    stereoFloat.channels = 2;
    stereoFloat.frames = 2;
    stereoFloat.amplitude = 0.5;
    stereoFloat.gains = {1.0, 0.5};
    stereoFloat.encoding = Encoding::Float32;
    ToneWav extensible = quarter;
    extensible.frames = 2;
    extensible.encoding = Encoding::Pcm24;
    extensible.fmt = FmtForm::Extensible40;
    extensible.beforeFmt = {{"LIST", "abc"}};
    extensible.afterData = {{"JUNK", "x"}};
    extensible.trailer = "TAG";
    ToneWav mu = quarter, a = quarter;
    mu.encoding = Encoding::MuLaw;
    mu.fmt = FmtForm::Plain16;
    a.encoding = Encoding::ALaw;
    a.fact = false;
    ToneWav unsigned8 = quarter;
    unsigned8.encoding = Encoding::Pcm8;
    unsigned8.fmt = FmtForm::Plain18;
    const std::vector<Case> cases = {
        // 0.25 * 32767 rounds to 8192 = 0x2000.
        {"16-bit mono", quarter,
         "RIFF" + le32(44) + "WAVEfmt " + le32(16) + bytes({1, 0, 1, 0, 4, 0, 0, 0, 8, 0, 0, 0, 2, 0, 16, 0}) +
             "data" + le32(8) + bytes({0, 0, 0, 0x20, 0, 0, 0, 0xE0})},
        // Float: 18-byte fmt (cbSize 0) and a fact chunk of 2 frames; 0.5 = 3F000000, 0.25 = 3E800000.
        {"32-bit float stereo, right at half gain", stereoFloat,
         "RIFF" + le32(4 + 26 + 12 + 24) + "WAVEfmt " + le32(18) +
             bytes({3, 0, 2, 0, 4, 0, 0, 0, 32, 0, 0, 0, 8, 0, 32, 0, 0, 0}) + "fact" + le32(4) + le32(2) + "data" +
             le32(16) + le32(0) + le32(0) + le32(0x3F000000) + le32(0x3E800000)},
        // 0.25 * 8388607 rounds to 0x200000. The LIST chunk of 3 bytes and the JUNK chunk of 1
        // take a pad byte each; the trailer is counted in no size.
        {"24-bit extensible between odd chunks, with a trailer", extensible,
         "RIFF" + le32(4 + 12 + 48 + 14 + 10) + "WAVE" + "LIST" + le32(3) + "abc" + bytes({0}) + "fmt " + le32(40) +
             bytes({0xFE, 0xFF, 1, 0, 4, 0, 0, 0, 12, 0, 0, 0, 3, 0, 24, 0, 22, 0, 24, 0, 4, 0, 0, 0,
                    1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71}) +
             "data" + le32(6) + bytes({0, 0, 0, 0, 0, 0x20}) + "JUNK" + le32(1) + "x" + bytes({0}) + "TAG"},
        // G.711: 0 is FF (µ) and D5 (A); +8192 is 9F and B5; -8192 is 1F and 0A.
        {"µ-law with a 16-byte fmt", mu,
         "RIFF" + le32(4 + 24 + 12 + 12) + "WAVEfmt " + le32(16) + bytes({7, 0, 1, 0, 4, 0, 0, 0, 4, 0, 0, 0, 1, 0, 8, 0}) +
             "fact" + le32(4) + le32(4) + "data" + le32(4) + bytes({0xFF, 0x9F, 0xFF, 0x1F})},
        {"A-law without a fact chunk", a,
         "RIFF" + le32(4 + 26 + 12) + "WAVEfmt " + le32(18) + bytes({6, 0, 1, 0, 4, 0, 0, 0, 4, 0, 0, 0, 1, 0, 8, 0, 0, 0}) +
             "data" + le32(4) + bytes({0xD5, 0xB5, 0xD5, 0x0A})},
        // Unsigned: 128 + round(0.25 * 127) = 160.
        {"8-bit with an 18-byte fmt", unsigned8,
         "RIFF" + le32(4 + 26 + 12) + "WAVEfmt " + le32(18) + bytes({1, 0, 1, 0, 4, 0, 0, 0, 4, 0, 0, 0, 1, 0, 8, 0, 0, 0}) +
             "data" + le32(4) + bytes({128, 160, 128, 96})},
    };
    for (const auto& c : cases) EXPECT_EQ(makeWav(c.made), c.expected) << c.what;
}

TEST(FixtureGenerator, SizesAroundTheLimitComeFromTheFrames) {
    EXPECT_EQ(readGameWav(makeWav({.frames = 125000})).dataBytes, 250000);
    EXPECT_EQ(toneSamples({.channels = 2, .frames = 3, .encoding = Encoding::Float64}).size(), 48u);
    EXPECT_EQ(frameCount({.rate = 48000, .seconds = 0.25}), 12000);
}

// A tone read back measures at the frequency and levels it was made with, at every rate and
// both sample sizes the game plays.
TEST(FixtureGenerator, ToneReadBackHasItsPitchAndBalance) {
    struct Case {
        std::uint32_t rate;
        Encoding encoding;
        double frequency;
    };
    const std::vector<Case> cases = {
        {8000, Encoding::Pcm8, 440},      {11025, Encoding::Pcm16, 1000}, {22050, Encoding::Pcm8, 261.63},
        {44100, Encoding::Pcm16, 3520},   {96000, Encoding::Pcm8, 440},   {100000, Encoding::Pcm16, 123.4},
    };
    for (const auto& c : cases) {
        const ToneWav tone{.rate = c.rate, .channels = 2, .seconds = 0.2, .frequency = c.frequency,
                           .gains = {1.0, 0.5}, .encoding = c.encoding};
        const GameWav w = readGameWav(makeWav(tone));
        ASSERT_EQ(w.channel.size(), 2u);
        EXPECT_EQ(w.frames, frameCount(tone));
        EXPECT_NEAR(toneFrequency(w.channel[0], w.rate), c.frequency, c.frequency * 0.001) << c.rate;
        EXPECT_NEAR(toneFrequency(w.channel[1], w.rate), c.frequency, c.frequency * 0.001) << c.rate;
        // A sine of amplitude a has an RMS of a / sqrt 2.
        EXPECT_NEAR(rms(w.channel[0]), 0.5 / std::sqrt(2.0), 0.01) << c.rate;
        EXPECT_NEAR(rms(w.channel[1]) / rms(w.channel[0]), 0.5, 0.01) << c.rate;
    }
    // A slightly detuned tone is told apart from its neighbour.
    const GameWav near = readGameWav(makeWav({.rate = 22050, .seconds = 0.2, .frequency = 444}));
    EXPECT_GT(std::abs(toneFrequency(near.channel[0], 22050) - 440), 3.0);
}

TEST(FixtureGenerator, GameReaderRefusesWhatTheGameDoesNotPlay) {
    struct Case {
        const char* what;
        std::string wav;
    };
    ToneWav listFirst{.frames = 10};
    listFirst.beforeFmt = {{"LIST", "INFO"}};
    std::string riffTooShort = makeWav({.frames = 10});
    riffTooShort[4] = char(riffTooShort[4] - 2);
    const std::vector<Case> cases = {
        {"LIST first", makeWav(listFirst)},
        {"float samples", makeWav({.frames = 10, .encoding = Encoding::Float32})},
        {"24-bit samples", makeWav({.frames = 10, .encoding = Encoding::Pcm24})},
        {"extensible fmt", makeWav({.frames = 10, .fmt = FmtForm::Extensible40})},
        {"3 channels", makeWav({.channels = 3, .frames = 10})},
        {"a rate over 100,000 Hz", makeWav({.rate = 192000, .frames = 10})},
        {"250,002 data bytes", makeWav({.frames = 125001})},
        {"a tag after the RIFF", makeWav({.frames = 10, .trailer = tag()})},
        {"a RIFF size short of the bytes", riffTooShort},
        {"no data", riffBytes({toneFmt({})})},
    };
    for (const auto& c : cases) EXPECT_THROW(readGameWav(c.wav), std::runtime_error) << c.what;
    ToneWav chunksAround{.frames = 10, .fmt = FmtForm::Plain18};
    chunksAround.betweenFmtAndData = {{"LIST", "odd"}};
    chunksAround.afterData = {{"JUNK", "x"}};
    EXPECT_EQ(readGameWav(makeWav(chunksAround)).chunks, (std::vector<std::string>{"fmt ", "LIST", "data", "JUNK"}));
}
