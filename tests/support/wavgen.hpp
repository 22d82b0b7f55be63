#pragma once
// WAV files as audio editors write them, built byte by byte (no audio library), holding a test
// tone: every sample encoding, the three fmt chunk forms, extra chunks anywhere, a tag after
// the RIFF. The check's and the converter's tests, fuzz seeds and benchmarks take their inputs
// from here, so their expected values never come from the code they test.
//
//   makeWav({.rate = 48000, .channels = 2, .seconds = 0.5, .encoding = Encoding::Float32})
//   makeWav({.frames = 125000})                    16-bit mono: exactly 250,000 data bytes
//   makeWav({.fmt = FmtForm::Extensible40, .beforeFmt = {{"LIST", "INFOISFT..."}}})
//
// The tone in channel c, frame i: amplitude * gains[c] * sin(2 pi frequency i / rate), so a
// test can find the pitch after a conversion and the left/right balance after a mixdown.
#include "tests/support/fflbuilder.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace yp::test {

enum class Encoding {
    Pcm8,     // unsigned, 128 the middle
    Pcm16,    // signed little-endian
    Pcm24,
    Pcm32,
    Float32,  // IEEE float, -1..1
    Float64,
    MuLaw,    // G.711, 8 bits a sample
    ALaw,
};

enum class FmtForm {
    Usual,         // 16 bytes for PCM, 18 (cbSize 0) for every other encoding
    Plain16,
    Plain18,       // the 16 bytes, then cbSize 0
    Extensible40,  // WAVE_FORMAT_EXTENSIBLE: valid bits, channel mask, sub-format GUID
};

struct ToneWav {
    std::uint32_t rate = 22050;
    std::uint16_t channels = 1;
    std::int64_t frames = -1;                 // when >= 0, the length in frames; else `seconds`
    double seconds = 0.5;
    double frequency = 440.0;
    double amplitude = 0.5;                   // of full scale
    std::vector<double> gains = {};           // per channel; missing channels 1.0
    Encoding encoding = Encoding::Pcm16;
    FmtForm fmt = FmtForm::Usual;
    std::uint32_t channelMask = 0;            // extensible only; 0: the usual speakers for the channel count
    bool fact = true;                         // a "fact" chunk (frame count) after fmt for every non-PCM encoding
    std::vector<Chunk> beforeFmt = {};        // chunks between "WAVE" and "fmt "
    std::vector<Chunk> betweenFmtAndData = {}; // after fmt (and fact), before "data"
    std::vector<Chunk> afterData = {};
    std::string trailer = {};                 // bytes after the RIFF, counted in no size (e.g. tag())
};

// Frames `wav` asks for.
std::int64_t frameCount(const ToneWav& wav);
// Bytes a frame takes in the data chunk.
int bytesPerFrame(const ToneWav& wav);
// The format tag of the encoding (1 PCM, 3 float, 6 A-law, 7 µ-law) and its bits a sample.
std::uint16_t formatTagOf(Encoding e);
std::uint16_t bitsOf(Encoding e);

// The tone's sample of channel `c` at frame `i`, -1..1, before encoding.
double toneSample(const ToneWav& wav, std::int64_t i, int c);

// The data chunk's body: the tone, frame by frame, channels interleaved.
std::string toneSamples(const ToneWav& wav);
// The fmt chunk `wav` asks for.
Chunk toneFmt(const ToneWav& wav);
std::string makeWav(const ToneWav& wav);
void writeWav(const std::string& path, const ToneWav& wav);

// An ID3v1-style tag: "TAG" and 125 more bytes, as players append after the RIFF.
std::string tag();

} // namespace yp::test
