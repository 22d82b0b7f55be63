// Any bytes offered as a sound to draw: either a FormatError, or samples whose count matches
// their frames and channels, all of them numbers, and for every width one lane per channel of
// that many peaks, each low at most its high and both among the samples' range.
#include "sound/wavepeaks.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    yp::wavepeaks::Samples s;
    try {
        s = yp::wavepeaks::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const yp::FormatError&) {
        return 0;
    }
    if (s.channels < 1 || s.frames < 0 || std::int64_t(s.interleaved.size()) != s.frames * s.channels)
        __builtin_trap();
    float lowest = 0, highest = 0;
    for (float v : s.interleaved) {
        if (!std::isfinite(v)) __builtin_trap();
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    for (int columns : {0, 1, 7, 224, 1000}) {
        const auto lanes = yp::wavepeaks::peaks(s, columns);
        if (int(lanes.size()) != s.channels) __builtin_trap();
        const std::size_t want = s.frames > 0 ? std::size_t(columns) : 0;
        for (const auto& lane : lanes) {
            if (lane.size() != want) __builtin_trap();
            for (const auto& p : lane)
                if (p.low > p.high || p.low < lowest || p.high > highest) __builtin_trap();
        }
    }
    return 0;
}
