/*
 * Parses WAV bytes without the program's own readers, checking each header rule in turn and
 * throwing runtime_error that names the broken rule. It then decodes the first data chunk into
 * doubles, one vector per channel. readGameWav adds the game's data limit on top of readPcmWav.
 * toneFrequency and rms measure the decoded channels.
 */
#include "tests/support/tone.hpp"

#include "platform/files.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace yp::test {

namespace {

// Little-endian reads; the caller must already have checked that the bytes from `at` onward exist.
std::uint32_t u16(std::string_view b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8;
}

std::uint32_t u32(std::string_view b, std::size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }

[[noreturn]] void refuse(const std::string& why) { throw std::runtime_error("not a WAV the game plays: " + why); }

} // namespace

GameWav readPcmWav(std::string_view b) {
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") refuse("no RIFF/WAVE head");
    // The RIFF size must be the whole length less the 8 bytes of id and size, so any bytes after
    // the RIFF are refused.
    if (u32(b, 4) != b.size() - 8) refuse("RIFF size " + std::to_string(u32(b, 4)) + " for " + std::to_string(b.size()) + " bytes");
    GameWav w;
    std::size_t pos = 12;
    std::string_view data;
    bool haveData = false;
    while (pos < b.size()) {
        if (b.size() - pos < 8) refuse("a piece of a chunk header at the end");
        const std::string id(b.substr(pos, 4));
        const std::size_t size = u32(b, pos + 4);
        // Written as size against the bytes remaining so it cannot overflow: with 20 bytes left
        // from pos, a chunk may declare at most 12.
        if (size > b.size() - pos - 8) refuse(id + " chunk runs past the end");
        const std::string_view body = b.substr(pos + 8, size);
        if (w.chunks.empty() && id != "fmt ") refuse("first chunk is " + id);
        w.chunks.push_back(id);
        if (id == "fmt ") {
            if (size != 16 && size != 18) refuse("fmt of " + std::to_string(size) + " bytes");
            if (u16(body, 0) != 1) refuse("format tag " + std::to_string(u16(body, 0)));
            w.channels = std::uint16_t(u16(body, 2));
            w.rate = u32(body, 4);
            w.bits = std::uint16_t(u16(body, 14));
            if (w.channels != 1 && w.channels != 2) refuse(std::to_string(w.channels) + " channels");
            if (w.bits != 8 && w.bits != 16) refuse(std::to_string(w.bits) + " bits");
            if (w.rate < 100 || w.rate > 100000) refuse(std::to_string(w.rate) + " Hz");
            // For 2 channels of 16 bits at 22050 Hz, block align must be 4 and byte rate 88200.
            if (u16(body, 12) != w.channels * w.bits / 8 || u32(body, 8) != w.rate * u16(body, 12))
                refuse("block align or byte rate disagree with the format");
        } else if (id == "data" && !haveData) {
            // Only the first data chunk is decoded; later ones are still listed in chunks.
            data = body;
            haveData = true;
        }
        // Chunks are padded to an even length, so size 5 moves pos by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    if (!haveData) refuse("no data chunk");
    // This is never zero: the first chunk had to be fmt, which allows only 1 or 2 channels of 8 or
    // 16 bits.
    const std::size_t frameBytes = std::size_t(w.channels) * (w.bits / 8);
    if (data.size() % frameBytes) refuse("data of part of a frame");
    w.dataBytes = std::int64_t(data.size());
    w.frames = std::int64_t(data.size() / frameBytes);
    w.channel.assign(w.channels, {});
    for (std::size_t i = 0; i < data.size(); i += frameBytes) {
        for (std::size_t c = 0; c < w.channels; ++c) {
            // 8-bit samples are unsigned around 128 and 16-bit samples are signed; byte 0 gives
            // -1.0 and byte 255 gives about 0.992.
            const std::size_t at = i + c * (w.bits / 8);
            w.channel[c].push_back(w.bits == 8 ? (double(std::uint8_t(data[at])) - 128.0) / 128.0
                                               : double(std::int16_t(u16(data, at))) / 32768.0);
        }
    }
    return w;
}

GameWav readGameWav(std::string_view bytes) {
    GameWav w = readPcmWav(bytes);
    if (w.dataBytes > 250000) refuse("data of " + std::to_string(w.dataBytes) + " bytes");
    return w;
}

GameWav readGameWavFile(const std::string& path) {
    const std::string bytes = files::readWholeFile(path);
    return readGameWav(bytes);
}

double toneFrequency(const std::vector<double>& samples, std::uint32_t rate) {
    if (samples.empty()) return 0;
    double mean = 0;
    for (double s : samples) mean += s;
    mean /= double(samples.size());
    double peak = 0;
    // peak is the largest distance from the mean, so the arming threshold below scales with the
    // tone's level.
    for (double s : samples) peak = std::max(peak, std::abs(s - mean));
    // Where the signal rises through its mean, to a fraction of a sample. A crossing counts only
    // once the signal has been well below the mean since the last one, so the noise of 8-bit
    // samples near the mean never counts twice.
    std::vector<double> rising;
    bool armed = false;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const double a = samples[i - 1] - mean, b = samples[i] - mean;
        if (a < -0.25 * peak) armed = true;
        if (armed && a < 0 && b >= 0) {
            // Linear interpolation: with a = -0.2 and b = 0.6, the crossing lies a quarter of the
            // way from sample i-1 to sample i.
            rising.push_back(double(i - 1) + a / (a - b));
            armed = false;
        }
    }
    if (rising.size() < 3) return 0;
    // n crossings span n-1 periods. For example, 4 crossings over 150 samples at 22050 Hz give 3 ×
    // 22050 / 150 = 441 Hz.
    return double(rising.size() - 1) * double(rate) / (rising.back() - rising.front());
}

double rms(const std::vector<double>& samples) {
    if (samples.empty()) return 0;
    double sum = 0;
    for (double s : samples) sum += s * s;
    return std::sqrt(sum / double(samples.size()));
}

} // namespace yp::test
