#include "tests/support/encodedgen.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace yp::test {

namespace {

int sfFormat(Encoding e) {
    switch (e) {
    case Encoding::WavUlaw: return SF_FORMAT_WAV | SF_FORMAT_ULAW;
    case Encoding::WavAlaw: return SF_FORMAT_WAV | SF_FORMAT_ALAW;
    case Encoding::WavImaAdpcm: return SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM;
    case Encoding::WavMsAdpcm: return SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM;
    case Encoding::WavexPcm16: return SF_FORMAT_WAVEX | SF_FORMAT_PCM_16;
    case Encoding::WavexPcm24: return SF_FORMAT_WAVEX | SF_FORMAT_PCM_24;
    case Encoding::WavexFloat: return SF_FORMAT_WAVEX | SF_FORMAT_FLOAT;
    case Encoding::Flac16: return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case Encoding::Flac24: return SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    case Encoding::OggVorbis: return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case Encoding::Opus: return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case Encoding::Mp3: return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    }
    throw std::logic_error("unknown encoding");
}

} // namespace

std::string encodingName(Encoding e) {
    switch (e) {
    case Encoding::WavUlaw: return "WAV µ-law";
    case Encoding::WavAlaw: return "WAV A-law";
    case Encoding::WavImaAdpcm: return "WAV IMA ADPCM";
    case Encoding::WavMsAdpcm: return "WAV MS ADPCM";
    case Encoding::WavexPcm16: return "WAVEX 16-bit";
    case Encoding::WavexPcm24: return "WAVEX 24-bit";
    case Encoding::WavexFloat: return "WAVEX float";
    case Encoding::Flac16: return "FLAC 16-bit";
    case Encoding::Flac24: return "FLAC 24-bit";
    case Encoding::OggVorbis: return "Ogg Vorbis";
    case Encoding::Opus: return "Opus";
    case Encoding::Mp3: return "MP3";
    }
    return "?";
}

bool isLossless(Encoding e) {
    switch (e) {
    case Encoding::OggVorbis:
    case Encoding::Opus:
    case Encoding::Mp3: return false;
    default: return true;  // the companded and ADPCM encodings lose detail, never length
    }
}

double toneSample(const Tone& tone, int c, std::int64_t i) {
    const double gain = std::size_t(c) < tone.channelGains.size() ? tone.channelGains[std::size_t(c)] : 1.0;
    return gain * tone.amplitude * std::sin(2 * std::numbers::pi * tone.frequency * double(i) / tone.rate);
}

void writeEncoded(const std::string& path, Encoding e, const Tone& tone) {
    SF_INFO info{};
    info.samplerate = int(tone.rate);
    info.channels = tone.channels;
    info.format = sfFormat(e);
    SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!sf) throw std::runtime_error(path + ": " + sf_strerror(nullptr));
    const auto fail = [&](const std::string& what) {
        const std::string reason = sf_strerror(sf);
        sf_close(sf);
        throw std::runtime_error(path + ": " + what + ": " + reason);
    };
    if (!tone.channelMap.empty() &&
        sf_command(sf, SFC_SET_CHANNEL_MAP_INFO, const_cast<int*>(tone.channelMap.data()),
                   int(tone.channelMap.size() * sizeof(int))) != SF_TRUE)
        fail("channel map");
    constexpr std::int64_t kBlock = 4096;
    std::vector<float> block(std::size_t(kBlock * tone.channels));
    for (std::int64_t at = 0; at < tone.frames; at += kBlock) {
        const std::int64_t n = std::min(kBlock, tone.frames - at);
        for (std::int64_t i = 0; i < n; ++i)
            for (int c = 0; c < tone.channels; ++c)
                block[std::size_t(i * tone.channels + c)] = float(toneSample(tone, c, at + i));
        if (sf_writef_float(sf, block.data(), n) != n) fail("write");
    }
    if (sf_close(sf) != 0) throw std::runtime_error(path + ": close failed");
}

} // namespace yp::test
