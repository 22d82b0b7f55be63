/*
 * Parses fast-file bytes without the program's readers. readByTable follows the RFFL header's
 * count, directory size and data size through the entry table. walkCommon steps from record to
 * record using each WAV's RIFF size. Both use field for bounds-checked little-endian reads, and
 * both return nullopt as soon as an offset, length or name runs outside the bytes.
 */
#include "tests/support/gamerules.hpp"

#include <cstdint>

namespace yp::test {

namespace {

// A little-endian signed 32-bit field, or nothing past the end.
std::optional<std::int64_t> field(const std::string& b, std::int64_t at) {
    // Refuses negative positions and any read whose four bytes would pass the end, so callers only
    // need to test the optional.
    if (at < 0 || at + 4 > std::int64_t(b.size())) return std::nullopt;
    const auto u = [&](std::int64_t i) { return std::uint32_t(std::uint8_t(b[std::size_t(at + i)])); };
    // The value goes through int32_t, so a field with its top bit set comes out negative; FF FF FF
    // FF reads as -1, and the callers then refuse it.
    return std::int64_t(std::int32_t(u(0) | (u(1) << 8) | (u(2) << 16) | (u(3) << 24)));
}

} // namespace

std::optional<std::vector<GameSound>> readByTable(const std::string& b) {
    const auto count = field(b, 8), dirsize = field(b, 12), datasize = field(b, 16);
    if (b.compare(0, 4, "RFFL") != 0 || !count || !dirsize || !datasize || *count < 0 || *dirsize < 0) return std::nullopt;
    // Data starts after the 20-byte header and the directory, and the file must end exactly where
    // the data area ends.
    const std::int64_t dataStart = 20 + *dirsize;
    if (dataStart + *datasize != std::int64_t(b.size())) return std::nullopt;
    std::vector<GameSound> sounds;
    std::int64_t pos = 20;
    for (std::int64_t i = 0; i < *count; ++i) {
        const auto offset = field(b, pos), length = field(b, pos + 4);
        if (!offset || !length || *offset < 0 || *length < 0) return std::nullopt;
        const auto nul = b.find('\0', std::size_t(pos + 8));
        if (nul == std::string::npos || std::int64_t(nul) >= dataStart) return std::nullopt;
        GameSound s;
        s.name = b.substr(std::size_t(pos + 8), nul - std::size_t(pos + 8));
        // Each entry takes 8 bytes plus its name and NUL, padded to a multiple of 4. A 5-character
        // name takes (5+1+3)/4*4 = 8 bytes, so the next entry starts 16 bytes on.
        pos += 8 + ((std::int64_t(s.name.size()) + 1 + 3) / 4) * 4;
        if (pos > dataStart) return std::nullopt;
        if (dataStart + *offset + *length > std::int64_t(b.size())) return std::nullopt;
        s.data = b.substr(std::size_t(dataStart + *offset), std::size_t(*length));
        sounds.push_back(std::move(s));
    }
    return sounds;
}

std::optional<std::vector<GameSound>> walkCommon(const std::string& b) {
    std::vector<GameSound> records;
    std::int64_t pos = 2;
    const std::int64_t end = std::int64_t(b.size());
    if (end < 2) return std::nullopt;
    while (pos < end) {
        // The end marker FF FF that an import adds after a last separator of other bytes.
        if (!records.empty() && pos + 2 == end && b.compare(std::size_t(pos), 2, "\xFF\xFF") == 0) break;
        const auto nul = b.find('\0', std::size_t(pos));
        if (nul == std::string::npos) return std::nullopt;
        GameSound r;
        r.name = b.substr(std::size_t(pos), nul - std::size_t(pos));
        const std::int64_t data = std::int64_t(nul) + 1;
        const auto size = field(b, data + 4);
        if (!size || b.compare(std::size_t(data), 4, "RIFF") != 0 || *size < 0) return std::nullopt;
        // A record is its name, a NUL, the 8-byte RIFF header, size bytes and a two-byte
        // separator; the separator must also fit inside the file.
        const std::int64_t next = data + 8 + *size + 2;
        if (next > end) return std::nullopt;
        r.data = b.substr(std::size_t(data), std::size_t(8 + *size));
        records.push_back(std::move(r));
        pos = next;
    }
    return records;
}

} // namespace yp::test
