#pragma once
// A sound's bytes, [offset, offset + length) of the fast file, read into memory (to play it)
// or copied to a file (to extract it). Offsets and lengths come from the file being read and
// are checked against it before anything is allocated or written: a negative offset or length,
// or a range that passes the end of the file, fails with an IoError and leaves no output.
#include "platform/files.hpp"

#include <cstdint>
#include <string>

namespace yp::extract {

// Throws IoError unless [offset, offset + length) lies inside `file`.
void checkSoundRange(const File& file, std::int64_t offset, std::int64_t length);

std::string readSound(const std::string& fflPath, std::int64_t offset, std::int64_t length);

// Writes the sound to `outPath` (created or replaced as a whole; on failure an existing file
// there is left as it was). Copies in blocks: a sound of any size needs little memory.
void extractSound(const std::string& fflPath, std::int64_t offset, std::int64_t length,
                  const std::string& outPath);

} // namespace yp::extract
