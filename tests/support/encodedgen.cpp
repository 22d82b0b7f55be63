/*
 * Writes the wavgen test tone to disk in one of several libsndfile codecs, and supplies a display
 * name and a length-preservation flag for each codec. writeEncoded maps the codec to a libsndfile
 * format with sfFormat and opens the file at the tone's rate and channel count. It then fills a
 * float buffer of at most 4096 frames from toneSample and writes block after block until
 * frameCount frames are out. A failure on open, write or close becomes a std::runtime_error that
 * names the path. codecName and keepsLength are plain lookups that let tests label their results
 * and decide whether frame counts must match.
 */
#include "tests/support/encodedgen.hpp"

#include <sndfile.h>

#include <algorithm>
#include <vector>
#include <stdexcept>

namespace yp::test {

namespace {

// Each value joins a container flag with a sample-encoding flag; a pair the library cannot write
// fails later, at sf_open in writeEncoded.
int sfFormat(Codec e) {
    switch (e) {
    case Codec::WavUlaw: return SF_FORMAT_WAV | SF_FORMAT_ULAW;
    case Codec::WavAlaw: return SF_FORMAT_WAV | SF_FORMAT_ALAW;
    case Codec::WavImaAdpcm: return SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM;
    case Codec::WavMsAdpcm: return SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM;
    case Codec::WavexPcm16: return SF_FORMAT_WAVEX | SF_FORMAT_PCM_16;
    case Codec::WavexPcm24: return SF_FORMAT_WAVEX | SF_FORMAT_PCM_24;
    case Codec::WavexFloat: return SF_FORMAT_WAVEX | SF_FORMAT_FLOAT;
    case Codec::Flac16: return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case Codec::Flac24: return SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    case Codec::OggVorbis: return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case Codec::Opus: return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case Codec::Mp3: return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    }
    // Reached only for a value outside the listed enumerators, because every listed case returns.
    throw std::logic_error("unknown encoding");
}

} // namespace

std::string codecName(Codec e) {
    switch (e) {
    case Codec::WavUlaw: return "WAV µ-law";
    case Codec::WavAlaw: return "WAV A-law";
    case Codec::WavImaAdpcm: return "WAV IMA ADPCM";
    case Codec::WavMsAdpcm: return "WAV MS ADPCM";
    case Codec::WavexPcm16: return "WAVEX 16-bit";
    case Codec::WavexPcm24: return "WAVEX 24-bit";
    case Codec::WavexFloat: return "WAVEX float";
    case Codec::Flac16: return "FLAC 16-bit";
    case Codec::Flac24: return "FLAC 24-bit";
    case Codec::OggVorbis: return "Ogg Vorbis";
    case Codec::Opus: return "Opus";
    case Codec::Mp3: return "MP3";
    }
    return "?";
}

bool keepsLength(Codec e) {
    switch (e) {
    case Codec::WavImaAdpcm:
    case Codec::WavMsAdpcm:
    case Codec::OggVorbis:
    case Codec::Opus:
    case Codec::Mp3: return false;
    // The default covers µ-law, A-law, the WAVEX forms and both FLAC depths.
    default: return true;
    }
}

void writeEncoded(const std::string& path, Codec codec, const ToneWav& tone) {
    SF_INFO info{};
    info.samplerate = int(tone.rate);
    info.channels = tone.channels;
    info.format = sfFormat(codec);
    SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
    // There is no handle yet, so the reason is read with nullptr, which gives the error from the
    // failed open.
    if (!sf) throw std::runtime_error(path + ": " + sf_strerror(nullptr));
    // fail reads the reason before sf_close, because the handle is no longer valid afterwards, and
    // it closes the file so a failed write does not leave it open.
    const auto fail = [&](const std::string& what) {
        const std::string reason = sf_strerror(sf);
        sf_close(sf);
        throw std::runtime_error(path + ": " + what + ": " + reason);
    };
    constexpr std::int64_t kBlock = 4096;
    const std::int64_t frames = frameCount(tone);
    // Interleaved layout: frame i, channel c sits at i * channels + c, so the right channel of
    // stereo frame 2 is index 5.
    std::vector<float> block(std::size_t(kBlock * tone.channels));
    for (std::int64_t at = 0; at < frames; at += kBlock) {
        // Only the last block is short: 10000 frames go out as 4096, 4096 and 1808.
        const std::int64_t n = std::min(kBlock, frames - at);
        for (std::int64_t i = 0; i < n; ++i)
            for (int c = 0; c < tone.channels; ++c)
                block[std::size_t(i * tone.channels + c)] = float(toneSample(tone, at + i, c));
        // sf_writef_float counts frames, not samples; any short count is treated as a failure.
        if (sf_writef_float(sf, block.data(), n) != n) fail("write");
    }
    // Closing flushes data the encoder still holds, so a failure here is reported as well.
    if (sf_close(sf) != 0) throw std::runtime_error(path + ": close failed");
}

} // namespace yp::test
