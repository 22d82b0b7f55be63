/*
 * Builds WAV bytes by hand from a ToneWav description. toneSample gives each channel's sine value,
 * and toneSamples encodes every frame in the chosen encoding. toneFmt reshapes fmtChunk's plain
 * fmt chunk into the requested form. makeWav orders the caller's extra chunks around fmt, an
 * optional fact chunk and data, then appends the trailer after riffBytes wraps them.
 */
#include "tests/support/wavgen.hpp"

#include "platform/files.hpp"

#include <cmath>
#include <cstring>
#include <numbers>

namespace yp::test {

namespace {

// Writes the low `bytes` bytes of v, least significant first; a negative sample cast to uint64_t
// comes out in two's complement, so 3 bytes of -1 give FF FF FF.
void putLE(std::string& s, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += char((v >> (8 * i)) & 0xFF);
}

// Rounds to the nearest integer, halves away from zero, so 0.5 at full scale 127 gives 64.
std::int64_t scaled(double x, double fullScale) { return std::llround(x * fullScale); }

// G.711 µ-law of a 16-bit sample.
std::uint8_t muLaw(std::int32_t pcm) {
    constexpr std::int32_t kBias = 0x84, kClip = 32635;
    const int sign = pcm < 0 ? 0x80 : 0;
    // The sign is kept apart in bit 7, and the whole code is inverted at the end.
    if (pcm < 0) pcm = -pcm;
    if (pcm > kClip) pcm = kClip;
    pcm += kBias;
    int exponent = 7;
    // Walks down from bit 0x4000 to the highest set bit, counting the exponent down from 7 and
    // stopping at 0.
    for (std::int32_t mask = 0x4000; (pcm & mask) == 0 && exponent > 0; mask >>= 1) --exponent;
    const int mantissa = (pcm >> (exponent + 3)) & 0x0F;
    return std::uint8_t(~(sign | (exponent << 4) | mantissa));
}

// G.711 A-law of a 16-bit sample.
std::uint8_t aLaw(std::int32_t pcm) {
    // Works on the sample shifted down 3 bits; negative samples get a different XOR mask and are
    // mirrored to -pcm - 1.
    pcm >>= 3;
    int mask = 0xD5;
    if (pcm < 0) {
        mask = 0x55;
        pcm = -pcm - 1;
    }
    int segment = 0;
    while (segment < 8 && pcm > (0x20 << segment) - 1) ++segment;
    if (segment >= 8) return std::uint8_t(0x7F ^ mask);
    int value = segment << 4;
    value |= segment < 2 ? (pcm >> 1) & 0x0F : (pcm >> segment) & 0x0F;
    return std::uint8_t(value ^ mask);
}

bool isPcm(Encoding e) { return formatTagOf(e) == 1; }

std::uint32_t usualMask(std::uint16_t channels) {
    switch (channels) {
    case 1: return 0x4;    // front centre
    case 2: return 0x3;    // front left, front right
    case 3: return 0x7;
    case 4: return 0x33;   // fronts and backs
    case 5: return 0x37;
    case 6: return 0x3F;   // 5.1
    // Past six channels the mask is the lowest `channels` bits; from 32 channels on, every bit is
    // set, since shifting a 32-bit value by 32 is undefined.
    default: return channels >= 32 ? 0xFFFFFFFFu : (1u << channels) - 1;
    }
}

} // namespace

std::int64_t frameCount(const ToneWav& s) {
    // A non-negative frames value wins over seconds; otherwise 0.5 seconds at 22050 Hz gives 11025
    // frames.
    return s.frames >= 0 ? s.frames : std::llround(s.seconds * double(s.rate));
}

std::uint16_t formatTagOf(Encoding e) {
    switch (e) {
    case Encoding::Float32:
    case Encoding::Float64: return 3;
    case Encoding::ALaw: return 6;
    case Encoding::MuLaw: return 7;
    default: return 1;
    }
}

std::uint16_t bitsOf(Encoding e) {
    switch (e) {
    case Encoding::Pcm8:
    case Encoding::MuLaw:
    case Encoding::ALaw: return 8;
    case Encoding::Pcm16: return 16;
    case Encoding::Pcm24: return 24;
    case Encoding::Pcm32:
    case Encoding::Float32: return 32;
    case Encoding::Float64: return 64;
    }
    // Reached only for a value outside the listed encodings.
    return 0;
}

int bytesPerFrame(const ToneWav& s) { return s.channels * (bitsOf(s.encoding) / 8); }

double toneSample(const ToneWav& s, std::int64_t i, int c) {
    const double gain = std::size_t(c) < s.gains.size() ? s.gains[std::size_t(c)] : 1.0;
    return s.amplitude * gain * std::sin(2 * std::numbers::pi * s.frequency * double(i) / double(s.rate));
}

std::string toneSamples(const ToneWav& s) {
    const std::int64_t frames = frameCount(s);
    std::string out;
    out.reserve(std::size_t(frames * bytesPerFrame(s)));
    for (std::int64_t i = 0; i < frames; ++i) {
        for (int c = 0; c < s.channels; ++c) {
            const double x = toneSample(s, i, c);
            switch (s.encoding) {
            // Silence is byte 128, and 0.5 becomes 128 + 64 = 192.
            case Encoding::Pcm8: out += char(128 + scaled(x, 127)); break;
            case Encoding::Pcm16: putLE(out, std::uint64_t(scaled(x, 32767)), 2); break;
            case Encoding::Pcm24: putLE(out, std::uint64_t(scaled(x, 8388607)), 3); break;
            case Encoding::Pcm32: putLE(out, std::uint64_t(scaled(x, 2147483647)), 4); break;
            case Encoding::Float32: {
                const float f = float(x);
                std::uint32_t u;
                // Copies the float's bit pattern into an integer so putLE writes it little-endian
                // whatever the host's byte order.
                std::memcpy(&u, &f, 4);
                putLE(out, u, 4);
                break;
            }
            case Encoding::Float64: {
                std::uint64_t u;
                std::memcpy(&u, &x, 8);
                putLE(out, u, 8);
                break;
            }
            case Encoding::MuLaw: out += char(muLaw(std::int32_t(scaled(x, 32767)))); break;
            case Encoding::ALaw: out += char(aLaw(std::int32_t(scaled(x, 32767)))); break;
            }
        }
    }
    return out;
}

Chunk toneFmt(const ToneWav& s) {
    WavSpec w{.rate = s.rate, .channels = s.channels, .bits = bitsOf(s.encoding), .formatTag = formatTagOf(s.encoding)};
    Chunk fmt = fmtChunk(w);
    FmtForm form = s.fmt;
    if (form == FmtForm::Usual) form = isPcm(s.encoding) ? FmtForm::Plain16 : FmtForm::Plain18;
    // Plain18 only appends a two-byte zero cbSize to the body fmtChunk produced.
    if (form == FmtForm::Plain18) putLE(fmt.body, 0, 2);
    if (form == FmtForm::Extensible40) {
        // The format tag becomes 0xFFFE, and the real tag moves into the sub-format written below.
        fmt.body.replace(0, 2, le16(0xFFFE));
        putLE(fmt.body, 22, 2);                       // extra bytes
        putLE(fmt.body, w.bits, 2);                   // valid bits a sample
        putLE(fmt.body, s.channelMask ? s.channelMask : usualMask(s.channels), 4);
        putLE(fmt.body, w.formatTag, 2);              // sub-format GUID: the tag, then the fixed tail
        fmt.body += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    return fmt;
}

std::string makeWav(const ToneWav& s) {
    std::vector<Chunk> chunks = s.beforeFmt;
    chunks.push_back(toneFmt(s));
    // Only non-PCM encodings get a fact chunk, which holds the frame count in 32 bits.
    if (s.fact && !isPcm(s.encoding)) chunks.push_back({"fact", le32(std::uint32_t(frameCount(s)))});
    chunks.insert(chunks.end(), s.betweenFmtAndData.begin(), s.betweenFmtAndData.end());
    chunks.push_back({"data", toneSamples(s)});
    chunks.insert(chunks.end(), s.afterData.begin(), s.afterData.end());
    return riffBytes(chunks) + s.trailer;
}

void writeWav(const std::string& path, const ToneWav& wav) { files::atomicWrite(path, makeWav(wav)); }

std::string tag() {
    std::string t = "TAG";
    t += "Drip";
    // 128 bytes: "TAG", then "Drip", then zero bytes to fill the rest.
    t.resize(128, '\0');
    return t;
}

} // namespace yp::test
