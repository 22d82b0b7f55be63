#pragma once
// A sound's shape, for drawing it: the samples of a WAV image decoded to -1..1, and per channel
// the lowest and highest sample under each column of a drawing of a given width (the whole
// sound across the width, so a wider drawing asks again for more columns).
//
// libsndfile decodes the image from memory, so every encoding it knows draws (8-bit unsigned,
// 16/24/32-bit, float, ADPCM, A-law, µ-law...). Sounds in fast files are small, so the decoded
// samples are kept whole and the columns are worked out again from them on every resize.
#include "platform/error.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace yp::wavepeaks {

// The largest sound image drawn. A sound the game plays holds at most 250,000 data bytes; a
// fast file can still hold a far larger one (written as it is, or damaged), and its decoded
// samples (four bytes for every sample) would cost the window hundreds of megabytes each time
// it is selected. It is not read; the drawing says why instead.
inline constexpr std::int64_t kMaxDrawnBytes = 16 * 1024 * 1024;

struct Samples {
    int channels = 0;
    std::int64_t frames = 0;
    std::uint32_t rate = 0;
    bool eightBit = false;   // stored as 8-bit samples
    // frames * channels values, channels interleaved: -1..1, or beyond for a float sound that
    // clips; never NaN or infinite.
    std::vector<float> interleaved;
};

// Decodes a complete WAV image ("RIFF" ... ). Throws FormatError saying why when it cannot be
// decoded; a WAV with an empty data chunk decodes to no frames.
Samples decode(std::string_view wavImage);

struct Peak {
    float low = 0;
    float high = 0;
};

// One lane per channel, each with `columns` peaks: column c covers frames
// [c * frames / columns, (c + 1) * frames / columns), or the one frame at its start where the
// sound has fewer frames than columns. No frames or no columns give empty lanes.
std::vector<std::vector<Peak>> peaks(const Samples& samples, int columns);

} // namespace yp::wavepeaks
