#include "sound/wavinfo.hpp"

namespace yp::wavinfo {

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
    return std::uint16_t(b[0] | (b[1] << 8));
}

std::uint32_t readU32(const File& f, std::int64_t pos) {
    unsigned char b[4];
    f.readAt(pos, b, 4);
    return static_cast<std::uint32_t>(readLE32(b));
}

} // namespace

WavInfo readWavInfo(const File& file, std::int64_t offset) {
    WavInfo out;
    try {
        out.lines.push_back(pcmLine(readU16(file, offset + kFormatTagAt)));
        out.lines.push_back(rateLine(readU32(file, offset + kRateAt)));
        out.lines.push_back(channelsLine(readU16(file, offset + kChannelsAt)));
        out.lines.push_back(bitsLine(readU16(file, offset + kBitsAt)));
    } catch (const IoError& e) {
        out.error = e;
    }
    return out;
}

WavInfo readWavInfo(const std::string& fflPath, std::int64_t offset) {
    try {
        const File file(fflPath, File::Mode::Read);
        return readWavInfo(file, offset);
    } catch (const IoError& e) {
        WavInfo out;
        out.error = e;
        return out;
    }
}

} // namespace yp::wavinfo
