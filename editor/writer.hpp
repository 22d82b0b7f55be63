#pragma once
// Writes the editor's rows as a sound fast file: a 20-byte header ("RFFL", version 0, count,
// dirsize, datasize), one entry per row (dataoffset, datalength, the internal name padded
// with NULs to a multiple of 4), then every row's bytes in row order.
//
// The sound bytes are streamed, one block at a time, into a temporary file beside the target,
// which replaces the target only once every row has been read and written. Memory therefore
// stays small whatever the size of the sounds, a failure leaves the target as it was, and a
// document can be saved over the very file its entry rows are read from.
#include "editor/document.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace yp {

// The entryname field of an internal name: the name, one NUL, then NULs up to the next
// multiple of 4.
std::string entryNameField(const std::string& internalName);

struct FastFileLayout {
    std::int32_t count = 0;
    std::int32_t dirsize = 0;
    std::int32_t datasize = 0;
    std::vector<std::int32_t> dataoffset;   // per row
    std::int64_t fileSize() const { return 20 + std::int64_t(dirsize) + datasize; }
};

// The header and entry values for `rows`. Throws IoError ("File too large", for `path`) when
// a field would not fit its signed 32-bit place, and read-beyond-end of `currentFile` for an
// entry row with a negative length.
FastFileLayout layoutFastFile(const std::vector<EditorRow>& rows, const std::string& currentFile,
                              const std::string& path);

// Writes the rows to `path`. File rows write the consistent image of their WAV file (its
// RIFF size matching its File Size bytes, a tag after the data left out); entry rows copy File
// Size bytes at their entryoffset in `currentFile`. Sources are opened for reading and
// writing. Throws IoError on any failure, FormatError for a file row that is no longer a whole
// WAV and Refused for one whose WAV no longer has the row's length, with `path` untouched.
void WriteFastFile(const std::vector<EditorRow>& rows, const std::string& currentFile, const std::string& path);

} // namespace yp
