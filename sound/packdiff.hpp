#pragma once
// What changed between two states of a fast file: a backup and the fast file now (or any two
// fast files of one kind). Sounds are matched by their internal name (internal path and name;
// the name alone in COMMON.FFL) and, for a name given more than once, by its order among the
// sounds of that name. A matched pair differs when its bytes differ.
#include "fastfile/listing.hpp"
#include "fastfile/wavrec.hpp"
#include "sound/gameready.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace yp::pack {

enum class DiffKind { Changed, Added, Removed };

struct SoundDifference {
    DiffKind kind = DiffKind::Changed;
    std::optional<std::size_t> beforeIndex;  // line in `before`'s listing (none when added)
    std::optional<std::size_t> afterIndex;   // line in `after`'s listing (none when removed)
    std::string name;                        // as listed (Latin-1)
    std::string path;                        // internal path (Latin-1)
    std::int64_t beforeLength = -1;          // -1 when added
    std::int64_t afterLength = -1;           // -1 when removed
    // The sound's header on each side (how long it plays), as far as it could be read; all
    // zeros on a side where the sound is not.
    gameready::HeaderFacts beforeFacts;
    gameready::HeaderFacts afterFacts;
};

// The differences, in the order of `after`'s listing, removed sounds after them in `before`'s
// order. Reads only the sounds whose lengths match, in blocks. Throws as listSounds does
// (FastFileRefused, IoError naming the file), and IoError for a failed read.
std::vector<SoundDifference> diffFastFiles(const std::string& before, const std::string& after);

// "changed", "added", "removed".
const char* kindWord(DiffKind kind);

} // namespace yp::pack
