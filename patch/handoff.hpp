#pragma once
// The hand-off block: every member of a patch, with its destination and the bytes of its
// source WAV, packed into one block for the companion patch editor.
//
//   0   4  "RFFL"
//   4   4  member count n                       (32-bit signed, little-endian)
//   8      n member blocks, in the order of the patch list:
//            0    260  destination path, single-byte text, NUL, NUL bytes up to 260
//            260    4  size of the source WAV    (32-bit signed, little-endian)
//            264       the whole source WAV, byte for byte
#include "fastfile/fflup.hpp"
#include "patch/patchtable.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace yp {

inline constexpr std::uint32_t kHandoffDwData = 2;     // what the companion expects in dwData
inline constexpr std::size_t kMemberPathField = 260;  // so a path holds at most 259 characters

// Where member `rec` goes inside the game's files: a COMMON.FFL sound by its name alone; any
// other by the internal path of the catalogue entry for its fast file, "\" and the name. When
// several entries name the fast file the last one counts; when none does the path is empty.
std::string destinationPath(const PatchR& rec, const std::vector<FflUp>& catalogue);

// Builds the block for every member of `table`. First takes the size of every source file
// (opening each for reading and writing), then writes the block, reading each source whole.
// Throws IoError when a source is missing, read-only or shrinks in between, and Refused
// when a destination path does not fit its field or the patch is too large to hand over.
std::string buildHandoffBlock(const PatchTable& table, const std::vector<FflUp>& catalogue);

} // namespace yp
