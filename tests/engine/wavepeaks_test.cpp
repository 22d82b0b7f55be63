// A sound's shape: samples decoded from known bytes in every encoding the game's sounds and the
// modders' WAVs come in, and the lowest and highest sample under each column of a drawing.
#include "sound/wavepeaks.hpp"

#include "tests/support/encodedgen.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/tempdir.hpp"
#include "tests/support/wavgen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace yp;
using namespace yp::test;

namespace {

std::string le24(std::int32_t v) {
    const auto u = std::uint32_t(v);
    return {char(u & 0xff), char((u >> 8) & 0xff), char((u >> 16) & 0xff)};
}

std::string s16(const std::vector<std::int16_t>& values) {
    std::string s;
    for (std::int16_t v : values) s += le16(std::uint16_t(v));
    return s;
}

std::string f32(const std::vector<float>& values) {
    std::string s(values.size() * 4, '\0');
    std::copy_n(reinterpret_cast<const char*>(values.data()), s.size(), s.data());
    return s;
}

WavSpec spec(std::uint16_t channels, std::uint16_t bits, std::uint16_t tag = 1) {
    WavSpec w;
    w.rate = 22050;
    w.channels = channels;
    w.bits = bits;
    w.formatTag = tag;
    return w;
}

// The samples of each channel, -1..1, as the test works them out from the stored integers.
struct KnownCase {
    const char* name;
    std::string wav;
    std::vector<std::vector<double>> channels;
};

std::vector<KnownCase> knownCases() {
    return {
        // 8-bit is unsigned with 128 the middle: 0 is full scale down, 255 one step short of up.
        {"8-bit unsigned mono", wavWithSamples(spec(1, 8), std::string("\x00\x40\x80\xc0\xff", 5)),
         {{-1.0, -0.5, 0.0, 0.5, 127.0 / 128.0}}},
        {"16-bit stereo", wavWithSamples(spec(2, 16), s16({-32768, 1000, 0, -1000, 16384, 32767, 32767, -8192})),
         {{-1.0, 0.0, 0.5, 32767.0 / 32768.0}, {1000.0 / 32768.0, -1000.0 / 32768.0, 32767.0 / 32768.0, -0.25}}},
        {"24-bit mono", wavWithSamples(spec(1, 24), le24(-8388608) + le24(4194304) + le24(-2097152) + le24(0)),
         {{-1.0, 0.5, -0.25, 0.0}}},
        {"32-bit float stereo", wavWithSamples(spec(2, 32, 3), f32({0.75f, -0.125f, -1.0f, 0.5f, 0.0f, 0.25f})),
         {{0.75, -1.0, 0.0}, {-0.125, 0.5, 0.25}}},
    };
}

} // namespace

// With as many columns as frames, each column is one sample: low and high are that sample, in
// every lane, in every encoding.
TEST(WavePeaks, DecodesKnownSamplesOfEachEncoding) {
    for (const KnownCase& k : knownCases()) {
        SCOPED_TRACE(k.name);
        const wavepeaks::Samples s = wavepeaks::decode(k.wav);
        ASSERT_EQ(s.channels, int(k.channels.size()));
        const auto frames = std::int64_t(k.channels[0].size());
        ASSERT_EQ(s.frames, frames);
        EXPECT_EQ(s.rate, 22050u);
        const auto lanes = wavepeaks::peaks(s, int(frames));
        ASSERT_EQ(lanes.size(), k.channels.size());
        for (std::size_t c = 0; c < lanes.size(); ++c) {
            ASSERT_EQ(lanes[c].size(), std::size_t(frames));
            for (std::size_t i = 0; i < std::size_t(frames); ++i) {
                EXPECT_NEAR(lanes[c][i].low, k.channels[c][i], 1e-6) << "channel " << c << " frame " << i;
                EXPECT_NEAR(lanes[c][i].high, k.channels[c][i], 1e-6) << "channel " << c << " frame " << i;
            }
        }
    }
}

// A column spans its share of the sound: the lowest and highest of exactly those frames, and
// each channel keeps to its own samples.
TEST(WavePeaks, ColumnsHoldTheExtremesOfTheirFrames) {
    // Left rises 0..7 thousand; right is its mirror, so mixing the lanes up shows.
    std::vector<std::int16_t> values;
    for (int i = 0; i < 8; ++i) {
        values.push_back(std::int16_t(i * 1000));
        values.push_back(std::int16_t(-i * 1000));
    }
    const auto s = wavepeaks::decode(wavWithSamples(spec(2, 16), s16(values)));
    const auto lanes = wavepeaks::peaks(s, 3);  // frames 0-1, 2-4, 5-7
    ASSERT_EQ(lanes.size(), 2u);
    const double k = 1000.0 / 32768.0;
    const struct { int first, last; } cols[] = {{0, 1}, {2, 4}, {5, 7}};
    for (int col = 0; col < 3; ++col) {
        SCOPED_TRACE(col);
        EXPECT_NEAR(lanes[0][std::size_t(col)].low, cols[col].first * k, 1e-6);
        EXPECT_NEAR(lanes[0][std::size_t(col)].high, cols[col].last * k, 1e-6);
        EXPECT_NEAR(lanes[1][std::size_t(col)].low, -cols[col].last * k, 1e-6);
        EXPECT_NEAR(lanes[1][std::size_t(col)].high, -cols[col].first * k, 1e-6);
    }
}

// A tone in a float WAV as an audio editor writes it (fact chunk, 18-byte fmt): the peaks over
// wide columns are the extremes of the tone's own samples there, and a lane's gain shows.
TEST(WavePeaks, ToneAcrossAWidth) {
    const ToneWav tone{.channels = 2, .frames = 1000, .gains = {1.0, 0.25}, .encoding = Encoding::Float32};
    const auto s = wavepeaks::decode(makeWav(tone));
    ASSERT_EQ(s.frames, 1000);
    const int columns = 37;
    const auto lanes = wavepeaks::peaks(s, columns);
    for (int c = 0; c < 2; ++c)
        for (int col = 0; col < columns; ++col) {
            const std::int64_t first = std::int64_t(col) * 1000 / columns, end = std::int64_t(col + 1) * 1000 / columns;
            double low = 2, high = -2;
            for (std::int64_t i = first; i < end; ++i) {
                low = std::min(low, double(float(toneSample(tone, i, c))));
                high = std::max(high, double(float(toneSample(tone, i, c))));
            }
            EXPECT_NEAR(lanes[std::size_t(c)][std::size_t(col)].low, low, 1e-6) << c << "/" << col;
            EXPECT_NEAR(lanes[std::size_t(c)][std::size_t(col)].high, high, 1e-6) << c << "/" << col;
        }
}

// Compressed encodings a modder's WAV may hold draw as the tone they carry: each lane reaches
// its own channel's level, within what the codec loses.
TEST(WavePeaks, CompressedWavsDrawTheirTone) {
    const ToneWav tone{.channels = 2, .frames = 8000, .amplitude = 0.8, .gains = {1.0, 0.25}};
    TempDir dir;
    for (Codec codec : {Codec::WavImaAdpcm, Codec::WavMsAdpcm, Codec::WavUlaw, Codec::WavAlaw}) {
        SCOPED_TRACE(codecName(codec));
        const std::string path = dir.file(codecName(codec) + ".wav");
        writeEncoded(path, codec, tone);
        const auto s = wavepeaks::decode(dir.read(codecName(codec) + ".wav"));
        ASSERT_EQ(s.channels, 2);
        // ADPCM fills its last block with silence; nothing is lost.
        EXPECT_GE(s.frames, 8000);
        const auto lanes = wavepeaks::peaks(s, 50);
        for (int c = 0; c < 2; ++c) {
            float low = 2, high = -2;
            for (const auto& p : lanes[std::size_t(c)]) {
                low = std::min(low, p.low);
                high = std::max(high, p.high);
            }
            const double level = 0.8 * tone.gains[std::size_t(c)];
            EXPECT_NEAR(high, level, 0.05) << "channel " << c;
            EXPECT_NEAR(low, -level, 0.05) << "channel " << c;
        }
    }
}

// A float WAV's values are whatever its writer put there: NaN and infinities come out as numbers
// a drawing can place, and a value past full scale stays as it is.
TEST(WavePeaks, FloatValuesThatAreNoNumbers) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const auto s = wavepeaks::decode(wavWithSamples(spec(1, 32, 3), f32({nan, inf, -inf, 1.5f})));
    const auto lanes = wavepeaks::peaks(s, 4);
    const float want[] = {0.0f, 1.0f, -1.0f, 1.5f};
    ASSERT_EQ(lanes.size(), 1u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lanes[0][i].low, want[i]) << i;
        EXPECT_EQ(lanes[0][i].high, want[i]) << i;
    }
}

// A drawing wider than the sound has frames still fills every column: each shows the frame
// under its left edge.
TEST(WavePeaks, FewerFramesThanColumns) {
    const auto s = wavepeaks::decode(wavWithSamples(spec(1, 16), s16({-16384, 8192, 32767})));
    const auto lanes = wavepeaks::peaks(s, 6);
    ASSERT_EQ(lanes.size(), 1u);
    const double want[] = {-0.5, -0.5, 0.25, 0.25, 32767.0 / 32768.0, 32767.0 / 32768.0};
    ASSERT_EQ(lanes[0].size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(lanes[0][i].low, want[i], 1e-6) << i;
        EXPECT_NEAR(lanes[0][i].high, want[i], 1e-6) << i;
    }
}

// An empty data chunk is a sound with no frames: its lanes are there, with nothing in them.
TEST(WavePeaks, EmptyData) {
    const auto s = wavepeaks::decode(wavWithSamples(spec(2, 16), {}));
    EXPECT_EQ(s.channels, 2);
    EXPECT_EQ(s.frames, 0);
    const auto lanes = wavepeaks::peaks(s, 100);
    ASSERT_EQ(lanes.size(), 2u);
    EXPECT_TRUE(lanes[0].empty());
    EXPECT_TRUE(lanes[1].empty());
}

// What cannot be decoded says so with a FormatError that names the failure, never a crash or
// an empty drawing that looks like silence.
TEST(WavePeaks, UndecodableSoundsAreRefused) {
    std::string cut = wavWithSamples(spec(1, 16), s16({1, 2, 3, 4}));
    cut.resize(30);  // inside the fmt chunk
    const struct { const char* name; std::string bytes; } rows[] = {
        {"nothing", ""},
        {"not a RIFF", "hello, this is not a sound at all, not even close to one"},
        {"cut in its header", cut},
        {"unknown format tag", wavWithSamples(spec(1, 16, 0x1234), s16({1, 2, 3, 4}))},
        {"RIFF of another form", riffBytes({{"fmt ", std::string(16, '\0')}}, {std::nullopt, "AVI "})},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        try {
            wavepeaks::decode(r.bytes);
            ADD_FAILURE() << "decoded";
        } catch (const FormatError& e) {
            EXPECT_FALSE(std::string(e.what()).empty());
        }
    }
}
