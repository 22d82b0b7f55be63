#pragma once
// Test tones in the encodings audio editors and encoders write, written through libsndfile:
// WAV in µ-law, A-law, IMA and MS ADPCM, WAVE_FORMAT_EXTENSIBLE, FLAC, Ogg Vorbis, Opus and MP3.
// The hand-built WAVs (odd chunks, every fmt size) come from wavgen.hpp; these are the files
// only a codec can write. The tone is the one wavgen describes (toneSample).
#include "tests/support/wavgen.hpp"

#include <string>

namespace yp::test {

enum class Codec {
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
std::string codecName(Codec c);
// Whether decoding gives back exactly as many frames as were written: the ADPCM encodings fill
// their last block with silence, and the lossy codecs add their encoder's delay and padding.
bool keepsLength(Codec c);

// Writes the tone of `tone` (its rate, channels, length, frequency, amplitude and gains; the
// fields about WAV layout are for wavgen alone) to `path` in `codec`. Throws
// std::runtime_error with libsndfile's reason when it cannot write that codec at that rate.
void writeEncoded(const std::string& path, Codec codec, const ToneWav& tone);

} // namespace yp::test
