#pragma once
// The members of the sound patch being built. Line k of the patch builder's list is the full
// path of member k's source WAV, and slot k of the member table holds where that WAV goes.
// The two are kept together here so that a slot can never drift away from its line.
#include "platform/error.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace yp {

// One member of the patch: its source and the sound it replaces.
struct PatchR {
    std::string srcname;        // the source WAV's file name, without its folder
    std::int32_t tgtindex = 0;  // index of the replaced sound in its fast file's sound list
    std::string tgtname;        // the replaced sound's name, as listed
    std::string tgtffl;         // "COMMON.FFL", or the catalogue filename of the fast file in upper case

    bool operator==(const PatchR&) const = default;
};

// Fast file name that marks a member aimed at the common archive.
inline constexpr const char* kCommonFfl = "COMMON.FFL";

class PatchTable {
public:
    static constexpr std::size_t kSlots = 1445;

    PatchTable();

    // Number of members (lines of the patch list).
    std::size_t count() const { return lines_.size(); }
    bool full() const { return lines_.size() >= kSlots; }

    // Adds a member at the end: fills slot count() with `rec` and appends `sourcePath` as its
    // line. A full table throws Refused and stays unchanged.
    void append(const std::string& sourcePath, PatchR rec);

    // Removes member k: slots k+1 .. count()-1 move down one place with their lines.
    void remove(std::size_t k);

    const PatchR& slot(std::size_t k) const { return slots_.at(k); }
    const std::string& line(std::size_t k) const { return lines_.at(k); }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<PatchR> slots_;      // always kSlots records; unused slots stay empty
    std::vector<std::string> lines_;
};

// The message shown when a member is added to a full patch.
std::string patchFullMessage();

// The file-name part of a source path (after the last '/'), used as a member's srcname.
std::string sourceName(const std::string& sourcePath);

} // namespace yp
