#pragma once
// Test tones in the encodings audio editors and encoders write, written through libsndfile:
// WAV in µ-law, A-law, IMA and MS ADPCM, WAVE_FORMAT_EXTENSIBLE, FLAC, Ogg Vorbis, Opus and MP3.
// The hand-built WAVs (odd chunks, every fmt size) come from wavgen.hpp instead; these are the
// files a codec has to write.
#include <cstdint>
#include <string>
#include <vector>

namespace yp::test {

enum class Encoding {
    WavUlaw,
    WavAlaw,
    WavImaAdpcm,
    WavMsAdpcm,
    WavexPcm16,     // WAVE_FORMAT_EXTENSIBLE (a 40-byte fmt) holding 16-bit PCM
    WavexPcm24,
    WavexFloat,
    Flac16,
    Flac24,
    OggVorbis,
    Opus,           // takes only 8,000, 12,000, 16,000, 24,000 and 48,000 Hz
    Mp3,
};

// "WAV µ-law", "FLAC 24-bit", ...: for the names of table rows.
std::string encodingName(Encoding e);
// Whether the encoding gives back the samples it was given (the length, too, to the frame).
bool isLossless(Encoding e);

struct Tone {
    std::uint32_t rate = 44100;
    int channels = 1;
    std::int64_t frames = 44100;
    double frequency = 440.0;
    double amplitude = 0.5;          // of full scale
    // Per channel, a factor on the amplitude (missing entries: 1). {1, 0, 0, 0, 0, 0} puts the
    // tone on the first channel only.
    std::vector<double> channelGains;
    // Where each channel sits (SF_CHANNEL_MAP_*), stored in the file when given.
    std::vector<int> channelMap;
};

// The tone's sample of channel `c` at frame `i`, in [-1, 1].
double toneSample(const Tone& tone, int c, std::int64_t i);

// Writes `tone` to `path` in `e`. Throws std::runtime_error with libsndfile's reason when the
// library cannot write that encoding or that rate.
void writeEncoded(const std::string& path, Encoding e, const Tone& tone);

} // namespace yp::test
