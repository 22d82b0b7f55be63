/*
 * Decodes and measures a WAV image once per side, builds playable WAV images that start at a given
 * time, and formats a measurement as one line of text.
 */
#include "sound/abcompare.hpp"

#include "sound/convert.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace yp::ab {

Side sideOf(std::string wav) {
    Side side;
    side.samples = wavepeaks::decode(wav);
    side.measure = prepare::measureImage(wav);
    side.wav = std::move(wav);
    return side;
}

std::string imageFrom(const Side& side, double seconds) {
    const wavepeaks::Samples& s = side.samples;
    // Seconds become a frame index clamped to the range 0 to frames. At 44100 Hz, 1.5 s is frame
    // 66150, and a time past the end gives an empty tail.
    const std::int64_t frame = std::clamp<std::int64_t>(std::int64_t(std::floor(seconds * s.rate)), 0, s.frames);
    // Frame zero returns the original image unchanged instead of re-encoding it.
    if (frame == 0) return side.wav;
    const float* from = s.interleaved.data() + frame * s.channels;
    return convert::gameReadyWav(s.rate, s.channels, s.eightBit ? 8 : 16, from, s.frames - frame, false);
}

std::string describe(const prepare::Measure& m) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f s", m.seconds);
    const std::string loudness = m.lufs ? "loudness " + prepare::level(*m.lufs, "LUFS") : "loudness unmeasured (short)";
    return loudness + ", peak " + prepare::level(m.samplePeakDb, "dBFS") + ", " + seconds;
}

} // namespace yp::ab
