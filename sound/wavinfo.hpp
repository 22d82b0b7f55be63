#pragma once
// The format of a sound inside a fast file, read from its WAV header at fixed distances from
// the sound's "RIFF" (the canonical layout, format chunk right after the form type; no chunk
// search), and the four value lines the properties window shows beside "PCM", "Sample Rate:",
// "Channels:" and "Sample Size:". The fast-file editor reads its Rate, Channels and Bits
// columns from lines 1 to 3, so every line keeps its place whatever the header holds.
#include "platform/files.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace yp::wavinfo {

// Distances from the sound's offset.
inline constexpr std::int64_t kFormatTagAt = 20;  // 16-bit, 1 = PCM
inline constexpr std::int64_t kChannelsAt = 22;   // 16-bit
inline constexpr std::int64_t kRateAt = 24;       // 32-bit, samples per second
inline constexpr std::int64_t kBitsAt = 34;       // 16-bit, bits per sample

inline constexpr const char* kRateUnit = " Hz";

std::string pcmLine(std::uint16_t formatTag);     // "YES" for 1, else "NO"
std::string rateLine(std::uint32_t rate);         // "22050 Hz"
std::string channelsLine(std::uint16_t channels); // "1 Mono", "2 Stereo", "6 Channels"
std::string bitsLine(std::uint16_t bits);         // "16 bit"

struct WavInfo {
    // The value lines in order: PCM, sample rate, channels, sample size. When a read fails,
    // the lines produced before it stay and `error` says why.
    std::vector<std::string> lines;
    std::optional<IoError> error;
};

// Reads the four fields, each with its own read, in the order format tag, sample rate,
// channel count, bits per sample. Never throws IoError.
WavInfo readWavInfo(const std::string& fflPath, std::int64_t offset);
WavInfo readWavInfo(const File& file, std::int64_t offset);

} // namespace yp::wavinfo
