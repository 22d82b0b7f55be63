#pragma once
// How the game itself reads a fast file, written out plainly and apart from the program's
// readers, so that a file the program wrote can be held against the game's rules:
//
//   readByTable(bytes)   an RFFL file walked by its header and entry table: each sound is
//                        datalength bytes at 20 + dirsize + dataoffset
//   walkCommon(bytes)    COMMON.FFL walked by each WAV's RIFF size: two bytes, then name, NUL,
//                        "RIFF", size, size bytes, a two-byte separator, to the very end
//                        (or to an end marker FF FF after the last separator)
//
// Either gives nothing when the file does not hold together that way.
#include <optional>
#include <string>
#include <vector>

namespace yp::test {

struct GameSound {
    std::string name;  // the internal name (RFFL) or the record's name (COMMON.FFL)
    std::string data;
};

std::optional<std::vector<GameSound>> readByTable(const std::string& bytes);
std::optional<std::vector<GameSound>> walkCommon(const std::string& bytes);

} // namespace yp::test
