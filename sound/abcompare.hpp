#pragma once
// Two sounds heard against each other, A (the original) and B (its replacement): each decoded
// and measured once, and either one played from any point, so a listener who switches from one
// to the other hears the second go on where the first was.
#include "sound/prepare.hpp"
#include "sound/wavepeaks.hpp"

#include <string>

namespace yp::ab {

struct Side {
    std::string wav;                 // the whole WAV image, as it is (or would be) in the fast file
    wavepeaks::Samples samples;
    prepare::Measure measure;        // loudness and peak, as the preparation reads them
    double seconds() const { return samples.rate ? double(samples.frames) / samples.rate : 0.0; }
};

// Decodes and measures a WAV image. Throws FormatError when it cannot be decoded.
Side sideOf(std::string wav);

// The WAV image to play `side` from `seconds` on (clamped to the sound): the sound itself from
// its start, else its samples from there on at its own rate and channels, 8-bit kept 8-bit and
// anything else as 16-bit PCM.
std::string imageFrom(const Side& side, double seconds);

// "loudness -23.0 LUFS, peak -3.2 dBFS, 0.70 s"; "loudness unmeasured (short)" for a sound with
// no integrated loudness.
std::string describe(const prepare::Measure& measure);

} // namespace yp::ab
