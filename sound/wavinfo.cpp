/*
 * Reads a WAV's format fields at a given offset in a fast file and turns each into a text line for
 * the Wav Properties window. A failed read or open is rethrown as a WavInfoError that carries the
 * lines already made.
 */
#include "sound/wavinfo.hpp"

#include <optional>

namespace yp::wavinfo {

// Format tag 1 is PCM; every other tag shows NO.
std::string pcmLine(std::uint16_t formatTag) { return formatTag == 1 ? "YES" : "NO"; }

std::string rateLine(std::uint32_t rate) { return std::to_string(rate) + kRateUnit; }

std::string channelsLine(std::uint16_t channels) {
    const std::string n = std::to_string(channels);
    switch (channels) {
    case 1: return n + " Mono";
    case 2: return n + " Stereo";
    default: return n + " Channels";
    }
}

std::string bitsLine(std::uint16_t bits) { return std::to_string(bits) + " bit"; }

namespace {

std::uint16_t readU16(const File& f, std::int64_t pos) {
    unsigned char b[2];
    f.readAt(pos, b, 2);
    // Reads the two bytes little-endian, low byte first.
    return std::uint16_t(b[0] | (b[1] << 8));
}

std::uint32_t readU32(const File& f, std::int64_t pos) {
    unsigned char b[4];
    f.readAt(pos, b, 4);
    return static_cast<std::uint32_t>(readLE32(b));
}

} // namespace

WavInfoError::WavInfoError(const IoError& error, std::vector<std::string> lines)
    : IoError(error), lines(std::move(lines)) {}

std::vector<std::string> readWavInfo(const File& file, std::int64_t offset) {
    std::vector<std::string> lines;
    try {
        // The lines are always in this order: PCM, rate, channels, bits. A failure keeps the
        // earlier lines, so the window can show a partial list.
        lines.push_back(pcmLine(readU16(file, offset + kFormatTagAt)));
        lines.push_back(rateLine(readU32(file, offset + kRateAt)));
        lines.push_back(channelsLine(readU16(file, offset + kChannelsAt)));
        lines.push_back(bitsLine(readU16(file, offset + kBitsAt)));
    } catch (const IoError& e) {
        throw WavInfoError(e, std::move(lines));
    }
    return lines;
}

std::vector<std::string> readWavInfo(const std::string& fflPath, std::int64_t offset) {
    std::optional<File> file;
    try {
        file.emplace(fflPath, File::Mode::Read);
    } catch (const IoError& e) {
        // An open failure yields a WavInfoError with no lines.
        throw WavInfoError(e, {});
    }
    return readWavInfo(*file, offset);
}

} // namespace yp::wavinfo
