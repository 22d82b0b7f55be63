#pragma once
// Reading a sound fast file (magic "RFFL") into WavRec records.
//
// Layout: a 20-byte header (magic, version, count, dirsize, datasize, all 32-bit little-endian),
// the entry table (per entry: dataoffset, datalength, then the internal name, NUL-terminated
// and padded to a multiple of 4), then the data area of complete WAV files.
//
// The reader does not walk the table by its sizes. It finds each entry's internal name by
// searching for "sound" from where the previous name ended, takes the name up to three bytes
// past its first ".", reads datalength just before the name, and finds the sound's data by
// searching for "RIFF" from the end of the previous sound's data. Everything the rest of the
// program does with a sound (playing, extracting, importing at `lengthpos`) relies on exactly
// these results, so they are kept even where the table would say otherwise.
//
// The searches go through a buffer, never one positioned read per byte, and the file is never
// loaded whole: the cost of a listing grows with the number of entries, not with the size of
// the sounds.
//
// Callers:
//  - the one listing of a fast file's sounds (fastfile/listing.hpp), which the game session,
//    the picker, the editor and yowlpad-cli use: it turns a refusal and `error` into thrown
//    errors, and passes onAccepted/onEntry on as the sounds are read;
//  - the import finds each sound's data in its rebuilt temporary file with the same call.
#include "fastfile/wavrec.hpp"
#include "platform/files.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace yp::rffl {

// Why a file was not read as a sound fast file. The file itself was readable.
enum class Refusal {
    None,
    NotFastFile,      // the first four bytes are not "RFFL"
    GraphicsFastFile, // kind byte 'g'
    UnknownKind,      // any kind byte other than 's' or 'g' (compared exactly: 'S' is unknown)
};

// The message box text for a refusal ("" for None).
const char* refusalMessage(Refusal r);

inline constexpr std::int64_t kKindByteOffset = 28;

struct FastFileListing {
    // The first four bytes up to the first NUL, as read (for the "File Id = " log line);
    // empty when they could not be read.
    std::optional<std::string> fileId;
    Refusal refusal = Refusal::None;
    // True once the magic and the kind byte passed and `count` was read.
    bool accepted = false;
    // The header's count as stored; it bounds the number of entries read but never sizes
    // anything (it may be negative or larger than the file could hold).
    std::int32_t count = 0;
    // One record per entry read, in file order. Entries read before a failure are kept.
    std::vector<WavRec> recs;
    // Set when opening or reading failed; reading stopped there. A search that reaches the
    // end of the file is "Read beyond end of file".
    std::optional<IoError> error;

    bool ok() const { return refusal == Refusal::None && !error; }
};

// Progress reports while a file is read; both are optional.
struct ListingEvents {
    // After the checks passed and `count` was read, before the first entry.
    std::function<void(const FastFileListing&)> onAccepted;
    // After each entry: the record just read and its index in `recs`.
    std::function<void(const WavRec&, std::size_t index)> onEntry;
};

// Opens `path` for reading and lists it. Never throws IoError: failures land in `error`.
FastFileListing readFastFile(const std::string& path, const ListingEvents& events = {});
// Same, on a file the caller has open.
FastFileListing readFastFile(const File& file, const ListingEvents& events = {});

// A name with no "\" before its first "." is taken whole (from "sound" to three bytes past the
// dot) and its path is empty. Names longer than 31 characters and paths longer than 261 are
// kept whole: the records can hold them and nothing downstream needs them cut.

} // namespace yp::rffl
