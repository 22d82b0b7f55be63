#pragma once
// Whether the game plays a WAV, and in plain words why not.
//
// The game's sound loader takes a RIFF/WAVE image whose first chunk is "fmt ", 16 or 18 bytes
// long, plain PCM (format tag 1), 1 or 2 channels of 8 or 16 bits, at a rate its sound buffers
// take (kMinRate to kMaxRate), with a "data" chunk of at most kMaxDataBytes. Anything else it
// silently does not play. Audio editors write most of what it refuses: 24-bit and float samples,
// WAVE_FORMAT_EXTENSIBLE headers (a 40-byte fmt), LIST chunks before fmt, 48 kHz stereo that is
// too long.
//
// The check reads only the chunk headers and the fmt chunk, never the samples, so checking every
// sound of a fast file costs a few small reads per sound. It never throws for what the bytes
// hold: bytes that are no WAV at all give a verdict saying so. Only a failed read throws IoError.
#include "platform/files.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace yp::gameready {

inline constexpr std::int64_t kMaxDataBytes = 250000;
// The rates the game's sound buffers take.
inline constexpr std::uint32_t kMinRate = 100;
inline constexpr std::uint32_t kMaxRate = 100000;

// What the header says, as far as it could be read (zeros where it could not).
struct HeaderFacts {
    std::string firstChunk;          // id of the first chunk after "WAVE" ("fmt ", "LIST", ...)
    std::uint32_t fmtSize = 0;
    std::uint16_t formatTag = 0;     // 0xFFFE: WAVE_FORMAT_EXTENSIBLE
    std::uint16_t subFormatTag = 0;  // extensible only: the first two bytes of the sub-format GUID
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;
    std::int64_t dataBytes = -1;     // size of the "data" chunk; -1 when there is none
};

struct Verdict {
    // One plain sentence per rule broken, in the order of the header: e.g.
    // "LIST chunk before fmt", "32-bit float samples; the game plays 8- or 16-bit PCM",
    // "6 channels; the game plays mono or stereo",
    // "5.9 s of 16-bit mono at 22,050 Hz is 260,190 bytes; the game plays at most 250,000 bytes".
    // Empty when the game plays the sound.
    std::vector<std::string> reasons;
    HeaderFacts facts;

    bool ready() const { return reasons.empty(); }
    // The reasons as one line, joined by ". " ("" when ready).
    std::string text() const;
};

// The WAV image of `length` bytes at `offset` in `file` (a sound inside a fast file, or a whole
// WAV file at offset 0).
Verdict checkImage(const File& file, std::int64_t offset, std::int64_t length);
// The same for an image held in memory.
Verdict checkBytes(std::string_view image);
// A WAV file on disk, as Yowlpad writes it into a fast file: its consistent image (a tag after
// the data left out, the RIFF size mended; see sound/wavimage.hpp). A file that is not a whole
// WAV gives a verdict saying so. Throws IoError when it cannot be read.
Verdict checkFile(const std::string& path);

struct SoundVerdict {
    std::size_t index = 0;   // in the fast file's listing
    std::string name;        // as listed (Latin-1 bytes, as in the file)
    Verdict verdict;
};

// Every sound of a fast file (RFFL or COMMON.FFL), in listing order. Throws as listSounds does
// (fastfile/listing.hpp): FastFileRefused, IoError.
std::vector<SoundVerdict> checkFastFile(const std::string& path);

// "22,050": a number with thousands separators, as the reasons write them.
std::string grouped(std::int64_t n);

// "mono", "stereo", "6-channel".
std::string layoutWords(int channels);

// The sentence that says a sound is longer than the game plays, in the words the check and the
// converter share: "<seconds> s of <samples> <layout> at <rate> Hz is <bytes> bytes; the game
// plays at most 250,000 bytes" (e.g. seconds "5.9", samples "16-bit").
std::string overLimit(const std::string& seconds, const std::string& samples, int channels, std::uint32_t rate,
                      std::int64_t bytes);

} // namespace yp::gameready
