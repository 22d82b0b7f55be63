#pragma once
// Reading a sound back as the game would, and measuring the tone in it, apart from the
// program's own readers: a converted file is held against the game's rules and against the
// tone it was made from.
//
//   GameWav w = readGameWav(bytes);      throws std::runtime_error naming the rule broken
//   toneFrequency(w.channel[0], w.rate)  the tone's pitch in Hz
//   rms(w.channel[1])                    its level, for the balance after a mixdown
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace yp::test {

struct GameWav {
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    std::uint16_t bits = 0;
    std::int64_t dataBytes = 0;
    std::int64_t frames = 0;
    std::vector<std::vector<double>> channel;   // each channel's samples, -1..1
    std::vector<std::string> chunks;            // the ids of the chunks, in order
};

// A WAV the game plays: "RIFF" whose size is the bytes after it, "WAVE", "fmt " first (16 or
// 18 bytes, PCM, 1 or 2 channels, 8 or 16 bits, 100..100,000 Hz), a "data" chunk of at most
// 250,000 bytes and of whole frames. Anything else throws, saying what.
GameWav readGameWav(std::string_view bytes);
GameWav readGameWavFile(const std::string& path);
// The same rules but the game's limit on the data: for measuring sounds longer than it plays.
GameWav readPcmWav(std::string_view bytes);

// The frequency of the tone in `samples` (rising zero crossings, interpolated between samples,
// over whole periods), 0 when it has fewer than two periods.
double toneFrequency(const std::vector<double>& samples, std::uint32_t rate);
// Root mean square of the samples.
double rms(const std::vector<double>& samples);

} // namespace yp::test
