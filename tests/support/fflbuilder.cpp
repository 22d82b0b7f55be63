/*
 * Builds the bytes of WAV files and of the game's two archive formats, for tests. Small helpers
 * append little-endian fields to a string. wavHeader puts a canonical 44-byte header around
 * fmtChunk's 16-byte body, and the WAV builders add the samples after it. rfflLayout builds the
 * header, the entry table (one tableEntry per sound) and the data area in a single string, and
 * records where each name and each data block lands so tests can check readers against those
 * positions. RfflOptions can override any header field or change padding, slack and gaps.
 * writeRfflFile streams the default layout straight to disk, and commonBytes joins COMMON.FFL
 * records.
 */
#include "tests/support/fflbuilder.hpp"

#include "platform/files.hpp"

#include <stdexcept>

namespace yp::test {

namespace {

// Low byte first: 0x1234 is written as 34 12.
void putU16(std::string& s, std::uint16_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}

void putU32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}

void putI32(std::string& s, std::int32_t v) { putU32(s, static_cast<std::uint32_t>(v)); }

// The padding counts only the name field that follows the two 8 bytes of numbers: "drip.wav" plus
// its NUL is 9 bytes, which becomes 12 at nameAlign 4 and stays 9 at nameAlign 1.
std::string tableEntry(std::int32_t dataOffset, std::int32_t dataLength, const std::string& name,
                       std::size_t nameAlign = 4) {
    std::string s;
    putI32(s, dataOffset);
    putI32(s, dataLength);
    s += name;
    s += '\0';
    while ((s.size() - 8) % nameAlign) s += '\0';
    return s;
}

} // namespace

std::string le16(std::uint16_t v) {
    std::string s;
    putU16(s, v);
    return s;
}

std::string le32(std::uint32_t v) {
    std::string s;
    putU32(s, v);
    return s;
}

std::string wavHeader(const WavSpec& w) {
    std::string s = "RIFF";
    // The RIFF size counts every byte after the size field: "WAVE" (4), the fmt chunk header and
    // body (24), the data header (8), so 36 plus the samples.
    putU32(s, 36 + w.dataLength);
    s += "WAVEfmt ";
    putU32(s, 16);
    s += fmtChunk(w, false).body;
    s += "data";
    putU32(s, w.dataLength);
    return s;
}

std::string wavWithSamples(WavSpec spec, const std::string& samples) {
    spec.dataLength = std::uint32_t(samples.size());
    return wavHeader(spec) + samples;
}

std::string markedBytes(std::size_t n, unsigned seed) {
    std::string s = "RIFF";
    // Each byte is (i*7 + seed) mod 256. Neighbours differ by 7 modulo 256, so no two adjacent
    // bytes are equal. resize cuts even "RIFF" when n is below 4.
    for (std::size_t i = s.size(); i < n; ++i) s.push_back(char((i * 7 + seed) & 0xff));
    s.resize(n);
    return s;
}

std::vector<FflEntry> namedEntries(const std::vector<std::string>& sounds,
                                   const std::function<std::string(std::size_t)>& nameOf) {
    std::vector<FflEntry> entries;
    for (std::size_t i = 0; i < sounds.size(); ++i) entries.push_back({nameOf(i), sounds[i]});
    return entries;
}

std::string wavBytes(const WavSpec& spec) {
    std::string s = wavHeader(spec);
    s.append(spec.dataLength, spec.fill);
    return s;
}

std::string wavBytes(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits, std::uint32_t dataLength) {
    WavSpec w;
    w.rate = rate;
    w.channels = channels;
    w.bits = bits;
    w.dataLength = dataLength;
    return wavBytes(w);
}

std::string riffBytes(const std::vector<Chunk>& chunks, const RiffOptions& options) {
    std::string body = options.form;
    // The form type and each chunk id are padded with spaces or cut to 4 characters.
    body.resize(4, ' ');
    for (const auto& c : chunks) {
        std::string id = c.id;
        id.resize(4, ' ');
        body += id;
        // The size field holds the unpadded body size. The pad byte still lands in the body, so
        // the default RIFF size includes it.
        putU32(body, std::uint32_t(c.body.size()));
        body += c.body;
        if (c.body.size() % 2) body += '\0';
    }
    std::string s = "RIFF";
    putU32(s, options.riffSize.value_or(std::uint32_t(body.size())));
    return s + body;
}

Chunk fmtChunk(const WavSpec& w, bool extensible) {
    std::string s;
    putU16(s, extensible ? 0xFFFE : w.formatTag);
    putU16(s, w.channels);
    putU32(s, w.rate);
    // Bits are rounded up to whole bytes per channel: stereo 24-bit gives blockAlign 6 and a byte
    // rate of 22050*6 = 132300; 12-bit rounds up to 2 bytes.
    const std::uint16_t blockAlign = std::uint16_t(w.channels * ((w.bits + 7) / 8));
    putU32(s, w.rate * blockAlign);
    putU16(s, blockAlign);
    putU16(s, w.bits);
    if (extensible) {
        // The 22 extra bytes are 2 of valid bits, 4 of channel mask and the 16-byte sub-format,
        // which is 2 bytes of tag plus the 14 appended below.
        putU16(s, 22);                 // extra bytes
        putU16(s, w.bits);             // valid bits per sample
        // Mask 3 for two channels; every other channel count gets 4.
        putU32(s, w.channels == 2 ? 3u : 4u); // channel mask
        putU16(s, w.formatTag);        // sub-format GUID: the format tag, then the fixed tail
        s += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    return {"fmt ", s};
}

Chunk dataChunk(const WavSpec& w) { return {"data", std::string(w.dataLength, w.fill)}; }

RfflLayout rfflLayout(const std::vector<FflEntry>& entries, const RfflOptions& o) {
    RfflLayout out;
    std::string table;
    std::int32_t dataOffset = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const FflEntry& e = entries[i];
        // A name starts after the 20-byte header, the table built so far and the entry's own 8
        // bytes of offset and length.
        out.namePos.push_back(std::int32_t(20 + table.size() + 8));
        // Offsets are relative to the start of the data area, and a gap is added only between
        // entries: two 100-byte sounds with gap 13 get offsets 0 and 113 and datasize 213.
        table += tableEntry(dataOffset, std::int32_t(e.data.size()), e.internalName, o.nameAlign);
        dataOffset += std::int32_t(e.data.size());
        if (i + 1 < entries.size()) dataOffset += std::int32_t(o.gap);
    }
    // The slack goes in after the name positions are recorded, so dirsize counts it but no entry
    // points into it.
    table.append(o.tableSlack, '\0');
    std::string magic = o.magic;
    magic.resize(4, '\0');
    std::string& s = out.bytes;
    s = magic;
    putI32(s, o.version);
    putI32(s, o.count.value_or(std::int32_t(entries.size())));
    putI32(s, o.dirsize.value_or(std::int32_t(table.size())));
    putI32(s, o.datasize.value_or(dataOffset));
    s += table;
    // dataStart comes from the real table size, even when dirsize is overridden.
    out.dataStart = std::int32_t(s.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) s.append(o.gap, '\0');
        out.dataPos.push_back(std::int32_t(s.size()));
        s += entries[i].data;
    }
    if (o.kind) {
        // Byte 28 is the first character of the first name (20 header + 8). A file too short is
        // grown to 29 bytes so the write stays in range.
        if (s.size() <= 28) s.resize(29, '\0');
        s[28] = *o.kind;
    }
    return out;
}

std::vector<NamedLayout> foreignLayouts() {
    return {
        {"gaps between sounds", {.gap = 13}},
        {"entry table longer than its entries", {.tableSlack = 36}},
        {"names padded to 8", {.nameAlign = 8}},
        {"names not padded", {.nameAlign = 1}},
        {"all of these", {.nameAlign = 16, .tableSlack = 5, .gap = 3}},
    };
}

void writeRfflFile(const std::string& path, const std::vector<std::string>& names,
                   const std::vector<std::int32_t>& lengths, const WavSpec& format) {
    if (names.size() != lengths.size()) throw std::invalid_argument("one length per name");
    std::string table;
    std::int64_t dataOffset = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Each entry gets a full 44-byte header, and its sample count is len - 44.
        if (lengths[i] < 44) throw std::invalid_argument("a WAV needs 44 bytes at least");
        table += tableEntry(std::int32_t(dataOffset), lengths[i], names[i]);
        dataOffset += lengths[i];
    }
    std::string head = "RFFL";
    putI32(head, 0);
    putI32(head, std::int32_t(names.size()));
    putI32(head, std::int32_t(table.size()));
    putI32(head, std::int32_t(dataOffset));

    File f(path, File::Mode::Create);
    f.append(head);
    f.append(table);
    // One 1 MiB buffer is reused for every entry, so memory use stays bounded however large the
    // entries are.
    const std::string samples(1 << 20, format.fill);
    for (std::int32_t len : lengths) {
        WavSpec w = format;
        w.dataLength = std::uint32_t(len - 44);
        f.append(wavHeader(w));
        for (std::int64_t left = w.dataLength; left > 0;) {
            const auto n = std::size_t(std::min<std::int64_t>(left, std::int64_t(samples.size())));
            f.append(samples.data(), n);
            left -= std::int64_t(n);
        }
    }
    f.close();
}

std::string commonBytes(const std::vector<CommonRecord>& records) {
    // COMMON.FFL starts with two zero bytes.
    std::string s(2, '\0');
    for (const auto& r : records) {
        s += r.name;
        s += '\0';
        s += r.data;
        // Every record ends with its separator, the last one included.
        s += r.separator;
    }
    return s;
}

std::string nameOfLength(std::size_t n) {
    // At least one character must come before ".wav".
    if (n < 5) throw std::invalid_argument("a name needs room for \".wav\"");
    std::string s;
    // n - 4 letters cycling through a..z: n = 7 gives "abc.wav".
    for (std::size_t i = 0; i + 4 < n; ++i) s += char('a' + i % 26);
    return s + ".wav";
}

} // namespace yp::test
