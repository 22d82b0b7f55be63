// The converter: every kind of input a modder brings becomes a WAV the game plays, of the same
// length and pitch; a sound too long for the game is refused, or fitted on request; and the
// output file is never left half-written.
#include "platform/files.hpp"
#include "sound/convert.hpp"
#include "sound/gameready.hpp"
#include "tests/support/encodedgen.hpp"
#include "tests/support/tempdir.hpp"
#include "tests/support/thrown.hpp"
#include "tests/support/tone.hpp"
#include "tests/support/wavgen.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

using namespace yp;
using namespace yp::test;
using convert::Options;
using convert::Plan;
using convert::Source;

namespace {

// Frames and rate of a file as libsndfile decodes it, counted by decoding it all (an MP3's
// header only estimates its length).
struct Decoded {
    std::int64_t frames = 0;
    std::uint32_t rate = 0;
};

Decoded decodeLength(const std::string& path) {
    SF_INFO info{};
    SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
    if (!sf) throw std::runtime_error(path + ": " + sf_strerror(nullptr));
    std::vector<float> block(std::size_t(4096 * info.channels));
    Decoded d{.rate = std::uint32_t(info.samplerate)};
    for (sf_count_t n; (n = sf_readf_float(sf, block.data(), 4096)) > 0;) d.frames += n;
    sf_close(sf);
    return d;
}

ToneWav tone(std::uint32_t rate, std::uint16_t channels, Encoding encoding, double seconds = 0.5) {
    return ToneWav{.rate = rate, .channels = channels, .seconds = seconds, .encoding = encoding};
}

ToneWav withFmt(ToneWav t, FmtForm form) {
    t.fmt = form;
    return t;
}

ToneWav withFrames(ToneWav t, std::int64_t frames) {
    t.frames = frames;
    return t;
}

ToneWav withChunks(ToneWav t, std::vector<Chunk> before, std::vector<Chunk> between, std::vector<Chunk> after = {},
                   std::string trailer = {}) {
    t.beforeFmt = std::move(before);
    t.betweenFmtAndData = std::move(between);
    t.afterData = std::move(after);
    t.trailer = std::move(trailer);
    return t;
}

struct Encoded {
    Codec codec;
    ToneWav tone;
};

// A hand-built WAV or a tone written by a codec.
using Input = std::variant<ToneWav, Encoded>;

const ToneWav& toneOf(const Input& in) {
    return std::holds_alternative<ToneWav>(in) ? std::get<ToneWav>(in) : std::get<Encoded>(in).tone;
}

bool keepsLength(const Input& in) {
    return std::holds_alternative<ToneWav>(in) || keepsLength(std::get<Encoded>(in).codec);
}

std::string writeInput(const TempDir& dir, const Input& in, const std::string& name) {
    const std::string path = dir.file(name);
    if (const auto* wav = std::get_if<ToneWav>(&in)) writeWav(path, *wav);
    else writeEncoded(path, std::get<Encoded>(in).codec, std::get<Encoded>(in).tone);
    return path;
}

} // namespace

// For each input: what the check says of it, then the conversion, held against the game's rules
// by a reader of its own, and against the tone the input was made from.
TEST(Convert, EveryInputBecomesAGameReadySoundOfTheSameLengthAndPitch) {
    struct Case {
        const char* what;
        Input input;
        bool readyAsItIs;
        Options options;
        std::uint32_t rate;  // of the output, worked out by hand
        int channels;
        int bits;
        bool sameBytes = false;  // a game-ready PCM input comes out byte for byte as it went in
    };
    const Options fit{.fit = true};
    // As Audacity and ffmpeg write it: INFO with the software's name.
    const Chunk list{"LIST", "INFOISFT" + le32(14) + std::string("Lavf60.3.100\0\0", 14)};
    const Chunk odd{"junk", "abc"};
    const Chunk cue{"cue ", std::string(28, '\1')};
    ToneWav sixLeft = tone(48000, 6, Encoding::Pcm16);
    const std::vector<Case> cases = {
        // Hand-built WAVs, as audio editors write them.
        {"16-bit mono, 22,050 Hz", tone(22050, 1, Encoding::Pcm16), true, {}, 22050, 1, 16, true},
        {"8-bit mono, 11,025 Hz, odd length", withFrames(tone(11025, 1, Encoding::Pcm8), 5001), true, {}, 11025, 1, 8, true},
        {"8-bit stereo, 8,000 Hz", tone(8000, 2, Encoding::Pcm8), true, {}, 8000, 2, 8, true},
        {"16-bit stereo, 18-byte fmt", withFmt(tone(44100, 2, Encoding::Pcm16), FmtForm::Plain18), true, {}, 44100, 2, 16},
        {"16-bit stereo, 40-byte fmt", withFmt(tone(44100, 2, Encoding::Pcm16), FmtForm::Extensible40), false, {}, 44100, 2, 16},
        {"24-bit stereo, 48,000 Hz", tone(48000, 2, Encoding::Pcm24), false, {}, 48000, 2, 16},
        {"24-bit mono, 96,000 Hz, 40-byte fmt", withFmt(tone(96000, 1, Encoding::Pcm24), FmtForm::Extensible40), false, {}, 96000, 1, 16},
        {"32-bit integer mono", tone(32000, 1, Encoding::Pcm32), false, {}, 32000, 1, 16},
        {"32-bit float stereo, 48,000 Hz", tone(48000, 2, Encoding::Float32), false, {}, 48000, 2, 16},
        {"64-bit float mono", tone(16000, 1, Encoding::Float64), false, {}, 16000, 1, 16},
        {"µ-law mono, 8,000 Hz", tone(8000, 1, Encoding::MuLaw), false, {}, 8000, 1, 16},
        {"A-law stereo, 16-byte fmt", withFmt(tone(22050, 2, Encoding::ALaw), FmtForm::Plain16), false, {}, 22050, 2, 16},
        {"3 channels, 24-bit", tone(44100, 3, Encoding::Pcm24), false, {}, 44100, 2, 16},
        {"4 channels, float, 40-byte fmt", withFmt(tone(48000, 4, Encoding::Float32, 0.3), FmtForm::Extensible40), false, {}, 48000, 2, 16},
        {"5 channels, 16-bit", tone(22050, 5, Encoding::Pcm16), false, {}, 22050, 2, 16},
        {"6 channels, 16-bit", tone(48000, 6, Encoding::Pcm16, 0.3), false, {}, 48000, 2, 16},
        {"LIST before fmt", withChunks(tone(22050, 1, Encoding::Pcm16), {list}, {}), false, {}, 22050, 1, 16},
        {"odd-sized chunk before fmt", withChunks(tone(22050, 2, Encoding::Pcm16), {odd}, {}), false, {}, 22050, 2, 16},
        {"LIST, odd and cue chunks between fmt and data", withChunks(tone(22050, 1, Encoding::Pcm16), {}, {list, odd, cue}), true, {}, 22050, 1, 16},
        {"chunks after the data and a tag", withChunks(tone(11025, 1, Encoding::Pcm8), {}, {}, {list, odd}, tag()), true, {}, 11025, 1, 8},
        {"float with LIST first and odd chunks after", withChunks(tone(44100, 1, Encoding::Float32), {list}, {odd}, {odd}), false, {}, 44100, 1, 16},
        // Around the game's 250,000-byte limit.
        {"16-bit mono, exactly 250,000 bytes", withFrames(tone(22050, 1, Encoding::Pcm16), 125000), true, {}, 22050, 1, 16, true},
        {"16-bit mono, 250,002 bytes, fitted", withFrames(tone(22050, 1, Encoding::Pcm16), 125001), false, fit, 16000, 1, 16},
        {"8-bit mono, 250,001 bytes, fitted", withFrames(tone(44100, 1, Encoding::Pcm8), 250001), false, fit, 32000, 1, 8},
        {"16-bit stereo, 48,000 Hz, 2 s, fitted to mono", tone(48000, 2, Encoding::Pcm16, 2.0), false, fit, 48000, 1, 16},
        {"float stereo, 48,000 Hz, 3 s, fitted to mono at a lower rate", tone(48000, 2, Encoding::Float32, 3.0), false, fit, 32000, 1, 16},
        // What only a codec writes.
        {"WAV µ-law", Encoded{Codec::WavUlaw, tone(8000, 1, Encoding::Pcm16)}, false, {}, 8000, 1, 16},
        {"WAV A-law", Encoded{Codec::WavAlaw, tone(16000, 2, Encoding::Pcm16)}, false, {}, 16000, 2, 16},
        {"WAV IMA ADPCM", Encoded{Codec::WavImaAdpcm, tone(22050, 1, Encoding::Pcm16)}, false, {}, 22050, 1, 16},
        {"WAV MS ADPCM", Encoded{Codec::WavMsAdpcm, tone(44100, 2, Encoding::Pcm16)}, false, {}, 44100, 2, 16},
        {"WAVEX 16-bit", Encoded{Codec::WavexPcm16, tone(44100, 2, Encoding::Pcm16)}, false, {}, 44100, 2, 16},
        {"WAVEX 24-bit, 6 channels", Encoded{Codec::WavexPcm24, tone(48000, 6, Encoding::Pcm16, 0.3)}, false, {}, 48000, 2, 16},
        {"WAVEX float, 96,000 Hz", Encoded{Codec::WavexFloat, tone(96000, 1, Encoding::Pcm16)}, false, {}, 96000, 1, 16},
        {"FLAC 16-bit", Encoded{Codec::Flac16, tone(44100, 2, Encoding::Pcm16)}, false, {}, 44100, 2, 16},
        {"FLAC 24-bit, 96,000 Hz", Encoded{Codec::Flac24, tone(96000, 1, Encoding::Pcm16)}, false, {}, 96000, 1, 16},
        {"Ogg Vorbis", Encoded{Codec::OggVorbis, tone(44100, 2, Encoding::Pcm16)}, false, {}, 44100, 2, 16},
        {"Opus, 48,000 Hz", Encoded{Codec::Opus, tone(48000, 2, Encoding::Pcm16)}, false, {}, 48000, 2, 16},
        {"Opus, 12,000 Hz mono", Encoded{Codec::Opus, tone(12000, 1, Encoding::Pcm16)}, false, {}, 12000, 1, 16},
        {"MP3", Encoded{Codec::Mp3, tone(44100, 2, Encoding::Pcm16)}, false, {}, 44100, 2, 16},
        {"MP3, 4 s, fitted", Encoded{Codec::Mp3, tone(44100, 2, Encoding::Pcm16, 4.0)}, false, fit, 22050, 1, 16},
    };
    const TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string in = writeInput(dir, c.input, "in");
        EXPECT_EQ(gameready::checkFile(in).ready(), c.readyAsItIs) << gameready::checkFile(in).text();

        const std::string out = dir.file("out.wav");
        Plan plan;
        ASSERT_NO_THROW(plan = convert::convertFile(in, out, c.options));
        const std::string bytes = dir.read("out.wav");
        EXPECT_TRUE(gameready::checkFile(out).ready()) << gameready::checkFile(out).text();
        const GameWav wav = readGameWav(bytes);
        EXPECT_EQ(wav.chunks, (std::vector<std::string>{"fmt ", "data"}));
        EXPECT_EQ(readLE32(reinterpret_cast<const unsigned char*>(bytes.data()) + 16), 16) << "the fmt chunk's size";
        EXPECT_EQ(wav.rate, c.rate);
        EXPECT_EQ(wav.channels, c.channels);
        EXPECT_EQ(wav.bits, c.bits);
        EXPECT_EQ(plan.frames, wav.frames);
        EXPECT_EQ(plan.dataBytes, wav.dataBytes);
        EXPECT_EQ(!plan.choice.empty(), c.options.fit);

        // The same length: within one sample period at the output rate of what the decoder
        // gives, and, where the encoding keeps the length, of what was generated.
        const ToneWav& t = toneOf(c.input);
        const double seconds = double(wav.frames) / wav.rate;
        const Decoded decoded = decodeLength(in);
        EXPECT_NEAR(seconds, double(decoded.frames) / decoded.rate, 1.0 / wav.rate);
        if (keepsLength(c.input)) {
            EXPECT_NEAR(seconds, double(frameCount(t)) / t.rate, 1.0 / wav.rate);
        }

        // The same pitch, on every channel. Up to two channels the level stays too (a mix of
        // more scales them to keep from clipping), and the tone runs to the very end where the
        // encoding keeps the length: the resampler's last samples are not lost to silence.
        for (std::size_t ch = 0; ch < wav.channel.size(); ++ch) {
            SCOPED_TRACE("channel " + std::to_string(ch));
            const std::vector<double>& x = wav.channel[ch];
            EXPECT_NEAR(toneFrequency(x, wav.rate), t.frequency, t.frequency / 100);
            if (t.channels <= 2) {
                EXPECT_NEAR(rms(x), t.amplitude / std::sqrt(2.0), 0.05 * t.amplitude);
            }
            if (keepsLength(c.input)) {
                const std::size_t tail = std::max<std::size_t>(8, wav.rate / 500);  // 2 ms
                EXPECT_GT(rms({x.end() - std::ptrdiff_t(tail), x.end()}), rms(x) / 2);
            }
        }

        if (c.sameBytes) {
            EXPECT_EQ(bytes, dir.read("in"));
        }
        // Dither from a fixed seed: the same input converts to the same bytes every time.
        convert::convertFile(in, dir.file("again.wav"), c.options);
        EXPECT_EQ(dir.read("again.wav"), bytes);
    }
}

// Mixing down to stereo: what was left stays left, what was right stays right, centre and LFE
// go to both sides alike, and one common gain keeps full channels from clipping.
TEST(Convert, MixdownKeepsEachSideWhereItWas) {
    struct Case {
        const char* what;
        std::uint16_t channels;
        std::vector<double> gains;
        FmtForm fmt;
        std::uint32_t mask;   // where the channels sit, for a 40-byte fmt
        double rightToLeft;   // RMS of the right side over the left's
    };
    // Without a channel mask, channels run front left, front right, centre, LFE, back left, back right.
    // With one, they run in the order of its bits: 0x1 front left, 0x4 centre, 0x10 back left.
    const std::vector<Case> cases = {
        {"6 channels, tone on front and back left", 6, {1, 0, 0, 0, 1, 0}, FmtForm::Usual, 0, 0},
        {"6 channels, tone on front right", 6, {0, 1, 0, 0, 0, 0}, FmtForm::Usual, 0, INFINITY},
        {"6 channels, tone on the centre", 6, {0, 0, 1, 0, 0, 0}, FmtForm::Usual, 0, 1},
        {"6 channels, tone on the LFE", 6, {0, 0, 0, 1, 0, 0}, FmtForm::Extensible40, 0x3F, 1},
        {"3 channels front left, centre, back left: the second is the centre", 3, {0, 1, 0}, FmtForm::Extensible40, 0x15, 1},
        {"3 channels front left, centre, back left: the third is left", 3, {0, 0, 1}, FmtForm::Extensible40, 0x15, 0},
    };
    const TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ToneWav t = tone(22050, c.channels, Encoding::Pcm16);
        t.gains = c.gains;
        t.fmt = c.fmt;
        t.channelMask = c.mask;
        writeWav(dir.file("in.wav"), t);
        convert::convertFile(dir.file("in.wav"), dir.file("out.wav"), {});
        const GameWav w = readGameWavFile(dir.file("out.wav"));
        ASSERT_EQ(w.channels, 2);
        const double left = rms(w.channel[0]), right = rms(w.channel[1]);
        // What stays silent holds only the dither, below 1/1000 of the tone.
        if (c.rightToLeft == 0) {
            EXPECT_LT(right, left / 1000);
        } else if (std::isinf(c.rightToLeft)) {
            EXPECT_LT(left, right / 1000);
        } else {
            EXPECT_NEAR(right / left, c.rightToLeft, 0.01);
        }
    }

    // Six full channels at 0.9 add up on each side to more than full scale; the common gain
    // brings the sum back to the level of one channel, on both sides alike.
    ToneWav loud = tone(22050, 6, Encoding::Float32);
    loud.amplitude = 0.9;
    writeWav(dir.file("loud.wav"), loud);
    convert::convertFile(dir.file("loud.wav"), dir.file("out.wav"), {});
    const GameWav w = readGameWavFile(dir.file("out.wav"));
    for (const auto& side : w.channel) {
        const double peak = std::abs(*std::max_element(side.begin(), side.end(), [](double a, double b) { return std::abs(a) < std::abs(b); }));
        EXPECT_NEAR(peak, 0.9, 0.01);
    }
}

// The plan: the rate, channels and bits chosen, and what --fit gives up, worked out by hand from
// the byte rate (frames x channels x bytes a sample) against 250,000.
TEST(Convert, PlanKeepsWhatTheGamePlaysAndFitsMonoBeforeLowerRates) {
    struct Case {
        const char* what;
        Source source;
        Options options;
        std::uint32_t rate;
        int channels;
        int bits;
        std::int64_t frames;
        std::string choice;
    };
    const auto src = [](std::uint32_t rate, int channels, double seconds, int bits = 16) {
        return Source{.format = "test", .rate = rate, .channels = channels, .frames = std::llround(seconds * rate), .bits = bits};
    };
    const auto fit = [](Options o) {
        o.fit = true;
        return o;
    };
    const std::string limit = " to fit the game's 250,000-byte limit";
    const std::vector<Case> cases = {
        {"a rate the game plays is kept", src(96000, 1, 1), {}, 96000, 1, 16, 96000, ""},
        {"the lowest rate the game plays is kept", src(100, 1, 1), {}, 100, 1, 16, 100, ""},
        {"above what the game plays: 48,000 Hz", src(192000, 2, 0.5, 24), {}, 48000, 2, 16, 24000, ""},
        {"below what the game plays: 11,025 Hz", src(50, 1, 2), {}, 11025, 1, 16, 22050, ""},
        {"8-bit stays 8-bit", src(22050, 2, 1, 8), {}, 22050, 2, 8, 22050, ""},
        {"float becomes 16-bit", src(22050, 1, 1, 0), {}, 22050, 1, 16, 22050, ""},
        {"--bits 8", src(22050, 1, 1, 24), {.bits = 8}, 22050, 1, 8, 22050, ""},
        {"--bits 16 of 8-bit", src(22050, 1, 1, 8), {.bits = 16}, 22050, 1, 16, 22050, ""},
        {"--mono", src(22050, 6, 1), {.mono = true}, 22050, 1, 16, 22050, ""},
        {"--rate, length rounded to the nearest frame", Source{.rate = 44100, .channels = 1, .frames = 10001}, {.rate = 22050}, 22050, 1, 16, 5001, ""},
        {"--rate upwards", src(8000, 1, 1), {.rate = 16000}, 16000, 1, 16, 16000, ""},
        // 2 s at 48,000 Hz: stereo 384,000 bytes, mono 192,000.
        {"--fit: mono first", src(48000, 2, 2), fit({}), 48000, 1, 16, 96000, "mono at 48,000 Hz" + limit},
        // 3 s: mono 288,000 at 48,000 Hz, 264,600 at 44,100, 192,000 at 32,000.
        {"--fit: then lower rates", src(48000, 2, 3), fit({}), 32000, 1, 16, 96000, "mono at 32,000 Hz" + limit},
        // 11 s of mono at 44,100 Hz: 352,000 bytes at 16,000, 242,550 at 11,025.
        {"--fit: down to 11,025 Hz", src(44100, 1, 11), fit({}), 11025, 1, 16, 121275, "mono at 11,025 Hz" + limit},
        // 8-bit stereo 8 s at 22,050 Hz: 352,800 bytes; mono 176,400.
        {"--fit keeps 8 bits", src(22050, 2, 8, 8), fit({}), 22050, 1, 8, 176400, "mono at 22,050 Hz" + limit},
        // --rate 22,050 stereo 3 s: 264,600 bytes; mono 132,300.
        {"--fit with --rate: only mono", src(48000, 2, 3), fit({.rate = 22050}), 22050, 1, 16, 66150, "mono at 22,050 Hz" + limit},
        {"--fit not needed: nothing chosen", src(48000, 2, 1), fit({}), 48000, 2, 16, 48000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Plan p = convert::plan(c.source, c.options);
        EXPECT_EQ(p.rate, c.rate);
        EXPECT_EQ(p.channels, c.channels);
        EXPECT_EQ(p.bits, c.bits);
        EXPECT_EQ(p.frames, c.frames);
        EXPECT_EQ(p.dataBytes, c.frames * c.channels * c.bits / 8);
        EXPECT_EQ(p.choice, c.choice);
    }
}

// Too long: the refusal names the length, the bytes, and the longest duration that fits
// (rounded down, so that it does fit); --fit gives up no more than allowed.
TEST(Convert, TooLongSaysTheLongestDurationThatFits) {
    struct Case {
        const char* what;
        Source source;
        Options options;
        std::string message;
        double longest;  // seconds
    };
    const auto src = [](std::uint32_t rate, int channels, double seconds, int bits = 16) {
        return Source{.format = "test", .rate = rate, .channels = channels, .frames = std::llround(seconds * rate), .bits = bits};
    };
    const std::vector<Case> cases = {
        // 62,500 frames of 4 bytes fit: 1.302 s.
        {"no --fit", src(48000, 2, 3), {},
         "3.0 s of 16-bit stereo at 48,000 Hz is 576,000 bytes; the game plays at most 250,000 bytes: at most 1.3 s fits; "
         "--fit lowers the quality to fit",
         62500.0 / 48000},
        // 125,000 frames at 11,025 Hz: 11.337 s.
        {"--fit, even 11,025 Hz mono too long", src(44100, 1, 12), {.fit = true},
         "12.0 s of 16-bit mono at 11,025 Hz is 264,600 bytes; the game plays at most 250,000 bytes: at most 11.3 s fits",
         125000.0 / 11025},
        // Nothing below 8,000 Hz is tried, and 11,025 is above it.
        {"--fit at 8,000 Hz: no lower rate", src(8000, 1, 16), {.fit = true},
         "16.0 s of 16-bit mono at 8,000 Hz is 256,000 bytes; the game plays at most 250,000 bytes: at most 15.6 s fits",
         125000.0 / 8000},
        // A rate asked for is never lowered: mono at 48,000 Hz, 3 s, is 288,000 bytes; 2.604 s fit.
        {"--fit with --rate 48000", src(48000, 2, 3), {.rate = 48000, .fit = true},
         "3.0 s of 16-bit mono at 48,000 Hz is 288,000 bytes; the game plays at most 250,000 bytes: at most 2.6 s fits",
         125000.0 / 48000},
        // 8-bit mono at 44,100 Hz: 250,000 frames fit, 5.669 s; the length rounds to the nearest tenth.
        {"8-bit, --mono", src(44100, 2, 5.96, 8), {.mono = true},
         "6.0 s of 8-bit mono at 44,100 Hz is 262,836 bytes; the game plays at most 250,000 bytes: at most 5.6 s fits; "
         "--fit lowers the quality to fit",
         250000.0 / 44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            convert::plan(c.source, c.options);
            ADD_FAILURE() << "not refused";
        } catch (const convert::TooLong& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_DOUBLE_EQ(e.longestSeconds, c.longest);
        }
    }
}

TEST(Convert, OptionsTheGameCannotPlayAreRefused) {
    const Source s{.format = "test", .rate = 22050, .channels = 1, .frames = 100, .bits = 16};
    for (const Options& o : {Options{.bits = 12}, Options{.bits = 24}, Options{.rate = 99}, Options{.rate = 100001}}) {
        const auto message = messageThrown<Refused>([&] { convert::plan(s, o); });
        ASSERT_TRUE(message.has_value());
        EXPECT_THAT(*message, testing::StartsWith(o.bits ? "--bits " : "--rate "));
    }
}

// Whatever stops a conversion (a sound too long, the user cancelling, a full disk at any step),
// an existing output stays exactly as it was and no temporary file is left beside it.
TEST(Convert, AStoppedConversionLeavesTheOutputAsItWas) {
    const TempDir dir;
    const std::string in = dir.file("song.wav"), out = dir.file("out.wav");
    writeWav(in, tone(48000, 2, Encoding::Float32, 3.0));  // 576,000 bytes as 16-bit stereo
    const std::string before = "what the user had";
    const auto unchanged = [&] {
        EXPECT_EQ(dir.read("out.wav"), before);
        EXPECT_EQ(files::listDir(dir.path()), (std::vector<std::string>{"out.wav", "song.wav"}));
    };

    dir.write("out.wav", before);
    const auto tooLong = messageThrown<convert::TooLong>([&] { convert::convertFile(in, out, {}); });
    ASSERT_TRUE(tooLong.has_value());
    EXPECT_EQ(*tooLong, in + ": 3.0 s of 16-bit stereo at 48,000 Hz is 576,000 bytes; the game plays at most 250,000 "
                             "bytes: at most 1.3 s fits; --fit lowers the quality to fit");
    unchanged();

    // Cancelled half-way, and at the very first block.
    for (const double at : {0.0, 0.5}) {
        std::vector<double> seen;
        EXPECT_THROW(convert::convertFile(in, out, {.fit = true},
                                          [&](double f) {
                                              seen.push_back(f);
                                              return f <= at;
                                          }),
                     convert::Cancelled);
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_GT(seen.back(), at);
        unchanged();
    }

    // A full disk at every step of the write in turn.
    faults::failStep(0);
    std::vector<double> progress;
    convert::convertFile(in, dir.file("clean.wav"), {.fit = true}, [&](double f) { return progress.push_back(f), true; });
    const int steps = faults::stepsSeen();
    files::removeFile(dir.file("clean.wav"));
    ASSERT_GT(steps, 3);
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE("failing step " + std::to_string(step));
        faults::failStep(step);
        EXPECT_THROW(convert::convertFile(in, out, {.fit = true}), IoError);
        faults::disarm();
        unchanged();
    }
}

// An input that cannot be read or decoded is refused naming the file, and nothing is written.
TEST(Convert, UnreadableOrNonAudioInputIsRefused) {
    const TempDir dir;
    const std::string wav = dir.file("tone.wav");
    writeWav(wav, tone(22050, 1, Encoding::Pcm16, 1.0));
    dir.write("notes.txt", "these are not the sounds you are looking for\n");
    dir.write("empty.wav", "");
    dir.write("cut.wav", makeWav(tone(22050, 1, Encoding::Pcm16)).substr(0, 30));
    dir.mkdir("folder.wav");
    struct Case {
        const char* what;
        std::string path;
        bool io;  // IoError, else FormatError
        std::string inMessage;
    };
    const std::vector<Case> cases = {
        {"missing", dir.file("missing.wav"), true, "No such file or directory"},
        {"a folder", dir.file("folder.wav"), true, "Is a directory"},
        {"a text file", dir.file("notes.txt"), false, dir.file("notes.txt") + ": "},
        {"empty", dir.file("empty.wav"), false, dir.file("empty.wav") + ": "},
        {"a header cut short", dir.file("cut.wav"), false, dir.file("cut.wav") + ": "},
        {"a read failing in the samples", wav, true, "Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.path == wav) faults::failReadsFrom(wav, 20000);
        const std::string out = dir.file("out.wav");
        std::optional<std::string> message;
        if (c.io) message = messageThrown<IoError>([&] { convert::convertFile(c.path, out, {}); });
        else message = messageThrown<FormatError>([&] { convert::convertFile(c.path, out, {}); });
        faults::disarm();
        ASSERT_TRUE(message.has_value());
        EXPECT_THAT(*message, testing::HasSubstr(c.inMessage));
        EXPECT_FALSE(files::exists(out));
    }
}

// What the input holds, in plain words.
TEST(Convert, ProbeNamesTheFormat) {
    struct Case {
        const char* what;
        Input input;
        std::string format;
        int bits;
    };
    const std::vector<Case> cases = {
        {"32-bit float WAV", tone(48000, 2, Encoding::Float32), "WAV, 32-bit float", 0},
        {"24-bit WAV", tone(48000, 1, Encoding::Pcm24), "WAV, 24-bit", 24},
        {"8-bit WAV", tone(11025, 1, Encoding::Pcm8), "WAV, 8-bit", 8},
        {"µ-law WAV", tone(8000, 1, Encoding::MuLaw), "WAV, µ-law", 0},
        {"extensible WAV", withFmt(tone(44100, 2, Encoding::Pcm16), FmtForm::Extensible40), "WAV (extensible), 16-bit", 16},
        {"FLAC 24-bit", Encoded{Codec::Flac24, tone(44100, 1, Encoding::Pcm16)}, "FLAC, 24-bit", 24},
        {"IMA ADPCM", Encoded{Codec::WavImaAdpcm, tone(22050, 1, Encoding::Pcm16)}, "WAV, IMA ADPCM", 0},
        {"Ogg Vorbis", Encoded{Codec::OggVorbis, tone(44100, 2, Encoding::Pcm16)}, "Ogg Vorbis", 0},
        {"Opus", Encoded{Codec::Opus, tone(48000, 2, Encoding::Pcm16)}, "Opus", 0},
        {"MP3", Encoded{Codec::Mp3, tone(44100, 2, Encoding::Pcm16)}, "MP3", 0},
    };
    const TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Source s = convert::probe(writeInput(dir, c.input, "in"));
        EXPECT_EQ(s.format, c.format);
        EXPECT_EQ(s.bits, c.bits);
        EXPECT_EQ(s.rate, toneOf(c.input).rate);
        EXPECT_EQ(s.channels, toneOf(c.input).channels);
    }
}

// The conversion's work without the game's limit, as the benchmark measures it: the same
// samples convertFile writes, and for sounds far longer than the game plays.
TEST(Convert, SamplesComeOutAsConvertFileWritesThemWhateverTheLength) {
    const TempDir dir;
    struct Case {
        const char* what;
        ToneWav input;
        Plan plan;
    };
    const auto planOf = [](std::uint32_t rate, int channels, int bits) {
        Plan p;
        p.rate = rate;
        p.channels = channels;
        p.bits = bits;
        return p;
    };
    const std::vector<Case> cases = {
        {"float stereo at 48,000 Hz to 22,050 Hz mono", tone(48000, 2, Encoding::Float32, 2.0), planOf(22050, 1, 16)},
        {"6 channels to 8-bit stereo", tone(22050, 6, Encoding::Pcm24, 1.0), planOf(22050, 2, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeWav(dir.file("in.wav"), c.input);
        std::string samples;
        const std::int64_t frames =
            convert::convertSamples(dir.file("in.wav"), c.plan, [&](std::string_view b) { samples.append(b); });
        const Plan written = convert::convertFile(dir.file("in.wav"), dir.file("out.wav"),
                                                  {.rate = c.plan.rate, .mono = c.plan.channels == 1, .bits = c.plan.bits});
        EXPECT_EQ(frames, written.frames);
        EXPECT_EQ(samples, dir.read("out.wav").substr(44));
    }

    // 12 s of 16-bit mono is 529,200 bytes, twice what the game plays: copied sample for sample.
    const ToneWav longTone = tone(22050, 1, Encoding::Pcm16, 12.0);
    writeWav(dir.file("long.wav"), longTone);
    std::string samples;
    EXPECT_EQ(convert::convertSamples(dir.file("long.wav"), planOf(22050, 1, 16), [&](std::string_view b) { samples.append(b); }),
              frameCount(longTone));
    EXPECT_EQ(samples, toneSamples(longTone));

    // Mono asked for as stereo (no plan of convertFile's does that) sounds on both sides alike.
    samples.clear();
    convert::convertSamples(dir.file("long.wav"), planOf(22050, 2, 16), [&](std::string_view b) { samples.append(b); });
    const GameWav both = readGameWav(wavBytes(22050, 2, 16, 200000).substr(0, 44) + samples.substr(0, 200000));
    EXPECT_NEAR(rms(both.channel[0]), longTone.amplitude / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(rms(both.channel[1]), longTone.amplitude / std::sqrt(2.0), 0.01);

    EXPECT_THROW(convert::convertSamples(dir.file("long.wav"), planOf(22050, 3, 16), [](std::string_view) {}), Refused);
}

// The damaged WAVs of the hostile corpus: each is converted into a sound the game plays or
// refused with an error of the program's own kinds, and a refusal writes nothing.
TEST(Convert, DamagedWavsAreConvertedOrRefusedCleanly) {
    const TempDir dir;
    const std::string hostile = std::string(YOWLPAD_HOSTILE_DIR) + "/wav";
    const std::vector<std::string> names = files::listDir(hostile);
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string out = dir.file("out.wav");
        try {
            convert::convertFile(hostile + "/" + name, out, {.fit = true});
            EXPECT_TRUE(gameready::checkFile(out).ready());
            files::removeFile(out);
        } catch (const Error& e) {
            EXPECT_THAT(e.what(), testing::HasSubstr(name));
            EXPECT_FALSE(files::exists(out));
        }
    }
}
