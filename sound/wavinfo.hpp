#pragma once
// The format of a sound inside a fast file, read from its WAV header at fixed distances from
// the sound's "RIFF" (the canonical layout, format chunk right after the form type; no chunk
// search), and the four value lines the properties window shows beside "PCM", "Sample Rate:",
// "Channels:" and "Sample Size:". The fast-file editor reads its Rate, Channels and Bits
// columns from lines 1 to 3, so every line keeps its place whatever the header holds.
#include "platform/files.hpp"

#include <cstdint>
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

// A read of the header failed; `lines` holds the value lines produced before it.
struct WavInfoError : IoError {
    WavInfoError(const IoError& error, std::vector<std::string> lines);
    std::vector<std::string> lines;
};

// Reads the four fields, each with its own read, in the order format tag, sample rate,
// channel count, bits per sample, and gives the value lines in that order: PCM, sample rate,
// channels, sample size. A failed open or read throws WavInfoError.
std::vector<std::string> readWavInfo(const std::string& fflPath, std::int64_t offset);
std::vector<std::string> readWavInfo(const File& file, std::int64_t offset);

} // namespace yp::wavinfo
