#pragma once
// One sound of the open fast file, as the readers find it. The game session keeps one record
// per line of the main window's sound list; playing, extracting and importing read the sound
// at `offset` and `length`, and the import rewrites the entry table at `lengthpos`.
#include <cstdint>
#include <string>

namespace yp {

struct WavRec {
    std::string name;          // file name part of the internal name, e.g. "drip.wav"
    std::int32_t offset = 0;   // absolute position of the sound's "RIFF"
    std::int32_t length = 0;   // length of the sound's data (the entry's datalength)
    std::int32_t lengthpos = 0;// absolute position of the entry's datalength field (0 in COMMON.FFL)
    std::string path;          // internal path without trailing "\" (empty in COMMON.FFL)

    bool operator==(const WavRec&) const = default;
};

} // namespace yp
