#pragma once
// Bytes of the game's archives and of WAV files, for tests, benchmarks and fuzz seeds.
//
//   wavBytes(22050, 2, 16, 1000)          a canonical 44-byte-header PCM WAV with 1000 data bytes
//   rfflBytes({{"sound\\Env\\drip.wav", wav}, ...})
//                                          an RFFL fast file laid out as the program writes it
//   commonBytes({{"drip.wav", wav}, ...})  a COMMON.FFL, FF FF after the last record by default
//
// Every field can be overridden so a test can build a file that lies about itself.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace yp::test {

// Little-endian fields, as every number in these files is stored.
std::string le16(std::uint16_t v);
std::string le32(std::uint32_t v);

struct WavSpec {
    std::uint32_t rate = 22050;
    std::uint16_t channels = 1;
    std::uint16_t bits = 16;
    std::uint32_t dataLength = 0;   // bytes of sample data after the header
    std::uint16_t formatTag = 1;    // 1 = PCM
    char fill = '\0';               // every sample byte
};

// "RIFF", chunk size (36 + dataLength), "WAVE", a 16-byte "fmt " chunk, "data", dataLength,
// then the samples: 44 + dataLength bytes in all.
std::string wavBytes(const WavSpec& spec);
std::string wavBytes(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits, std::uint32_t dataLength);
// The 44-byte header alone, for writers that stream the samples after it.
std::string wavHeader(const WavSpec& spec);
// The same WAV holding `samples` as its sample bytes (dataLength is their size).
std::string wavWithSamples(WavSpec spec, const std::string& samples);

// `n` bytes that begin with "RIFF" and otherwise differ from their neighbours at every position,
// for paths that copy a sound's bytes without reading them: a shifted or cut copy shows.
std::string markedBytes(std::size_t n, unsigned seed);

// WAVs as audio editors write them, chunk by chunk:
//   riffBytes({fmtChunk(spec), {"LIST", "INFOISFT..."}, dataChunk(spec)})
// "RIFF", the RIFF size (by default the true one: the bytes after it), the form type, then each
// chunk: id, size, body, and a NUL pad byte after a body of odd size.
struct Chunk {
    std::string id;     // four characters
    std::string body;
};
struct RiffOptions {
    std::optional<std::uint32_t> riffSize = std::nullopt;  // default: the true size
    std::string form = "WAVE";
};
std::string riffBytes(const std::vector<Chunk>& chunks, const RiffOptions& options = {});
// The 16-byte PCM format of `spec`; with `extensible`, the 40-byte WAVE_FORMAT_EXTENSIBLE form
// (format tag FFFE, valid bits, channel mask, the PCM sub-format GUID).
Chunk fmtChunk(const WavSpec& spec, bool extensible = false);
Chunk dataChunk(const WavSpec& spec);   // dataLength bytes of `fill`

struct FflEntry {
    std::string internalName; // e.g. "sound\\Env\\MyLevel\\drip.wav"
    std::string data;         // the sound's bytes, normally a whole WAV
};

struct RfflOptions {
    std::string magic = "RFFL";                 // the first four bytes (padded/cut to 4)
    std::int32_t version = 0;
    std::optional<std::int32_t> count = std::nullopt;          // default: the number of entries
    std::optional<std::int32_t> dirsize = std::nullopt;        // default: the table's real size
    std::optional<std::int32_t> datasize = std::nullopt;       // default: the data area's real size
    std::optional<char> kind = std::nullopt;                   // overwrites byte 28 (the first name's first byte)
    // Layouts other programs write, which the game reads all the same:
    std::size_t nameAlign = 4;    // each name field (name, NUL, padding) a multiple of this
    std::size_t tableSlack = 0;   // unused bytes (NULs) at the end of the entry table, counted in dirsize
    std::size_t gap = 0;          // NUL bytes between one sound's data and the next one's
};

// One entry per sound, named by `nameOf(index)`.
std::vector<FflEntry> namedEntries(const std::vector<std::string>& sounds,
                                   const std::function<std::string(std::size_t)>& nameOf);

// Where things landed in a file built by rfflBytes.
struct RfflLayout {
    std::string bytes;
    std::int32_t dataStart = 0;                 // 20 + dirsize
    std::vector<std::int32_t> namePos;          // absolute position of each entry's name
    std::vector<std::int32_t> dataPos;          // absolute position of each entry's data
};

// Header, then per entry dataoffset, datalength, the name NUL-terminated and padded with NULs
// to a multiple of 4, then the entries' data one after another (by default; see RfflOptions).
RfflLayout rfflLayout(const std::vector<FflEntry>& entries, const RfflOptions& options = {});
inline std::string rfflBytes(const std::vector<FflEntry>& entries, const RfflOptions& options = {}) {
    return rfflLayout(entries, options).bytes;
}

// Layouts of the same entries as other programs write them, one per way of differing from ours
// (gaps between sounds, a longer entry table, names padded to 1 and 8 bytes) and all at once.
struct NamedLayout {
    const char* what;
    RfflOptions options;
};
std::vector<NamedLayout> foreignLayouts();

// Writes an RFFL file of `names.size()` entries straight to `path` without holding the sounds
// in memory: entry i is a WAV of lengths[i] bytes in all (at least 44), of the rate, channels,
// bits and fill of `format` (by default mono 8-bit silence).
void writeRfflFile(const std::string& path, const std::vector<std::string>& names,
                   const std::vector<std::int32_t>& lengths,
                   const WavSpec& format = {.channels = 1, .bits = 8});

struct CommonRecord {
    std::string name;
    std::string data;          // normally a whole WAV
    std::string separator = std::string("\xFF\xFF", 2);
};

// Two leading bytes (00 00), then each record: name, NUL, data, separator.
std::string commonBytes(const std::vector<CommonRecord>& records);

// A test name made of `n` characters, ending in ".wav" (n >= 5).
std::string nameOfLength(std::size_t n);

} // namespace yp::test
