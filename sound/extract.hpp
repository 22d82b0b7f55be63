#pragma once
// A sound's bytes, [offset, offset + length) of the fast file, read into memory (to play it)
// or copied to a file (to extract it). Offsets and lengths come from the file being read and
// are checked against it before anything is allocated or written: a negative offset or length
// fails with a FormatError, a range that passes the end of the file with an IoError, and
// neither leaves any output.
#include "platform/error.hpp"
#include "platform/files.hpp"

#include <cstdint>
#include <string>

namespace yp::extract {

// A fast file at `path` whose fields do not describe its bytes: `fault` followed by the file,
// worded as the read that found it ("Invalid sound length -1 (read SND12.FFL)").
FormatError damagedFastFile(const std::string& path, const std::string& fault);

// Throws FormatError for a negative offset or length, IoError unless [offset, offset + length)
// lies inside `file`.
void checkSoundRange(const File& file, std::int64_t offset, std::int64_t length);

std::string readSound(const std::string& fflPath, std::int64_t offset, std::int64_t length);

// Writes the sound to `outPath` (created or replaced as a whole; on failure an existing file
// there is left as it was). Copies in blocks: a sound of any size needs little memory.
void extractSound(const std::string& fflPath, std::int64_t offset, std::int64_t length,
                  const std::string& outPath);

} // namespace yp::extract
