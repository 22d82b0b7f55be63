#pragma once
// Reading COMMON.FFL, the game's archive of shared sounds. It has no header and no entry
// table: after 2 bytes that are not examined come records, each a NUL-terminated name, a
// complete WAV file ("RIFF", its chunk size, the rest: chunk size + 8 bytes in all) and a
// 2-byte separator; the last separator ends the file.
//
// The walk reads names and chunk sizes only, never the sound data, and never looks for
// "RIFF": the data is taken to start right after the name's NUL. Files of any other layout
// that carry this name produce whatever names and lengths the walk finds.
//
// Whatever the chunk sizes say, the walk moves forward and ends: a length pointing past the
// end of the file ends it after that record (the record keeps the length read), and so does a
// negative length (a chunk size below -8), which would otherwise send the walk backwards.
//
// Every record found is returned, however many there are; the game session's fixed table of
// kDesignedRecords slots is the session's concern.
#include "fastfile/wavrec.hpp"
#include "platform/files.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace yp::commonffl {

// The game session sizes its record table, and the main window its progress bar, to this many
// for COMMON.FFL.
inline constexpr int kDesignedRecords = 136;

enum class Ending {
    Failed,     // a read failed; `error` says why
    InsideName, // the end of the file came inside a name: that name is dropped, nothing is selected
    Normal,     // the end came after a record and its separator: the first record is selected
};

struct CommonListing {
    // name, offset (the byte after the name's NUL) and length (chunk size + 8); lengthpos 0,
    // path empty. Records read before a failure are kept.
    std::vector<WavRec> recs;
    Ending ending = Ending::Failed;
    std::optional<IoError> error;
};

// True when the file-name part of `path`, in upper case, is "COMMON.FFL": such a file is read
// with this walker whatever its content.
bool isCommonFfl(const std::string& path);

using EntryCallback = std::function<void(const WavRec&, std::size_t index)>;

// Walks the file. Never throws IoError: failures land in `error`. `onEntry` is told of each
// record as it is found (the window counts up its sound count and progress with it).
CommonListing readCommonFfl(const std::string& path, const EntryCallback& onEntry = {});
CommonListing readCommonFfl(const File& file, const EntryCallback& onEntry = {});

} // namespace yp::commonffl
