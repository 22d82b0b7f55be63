#pragma once
// The game's catalogue FFINFO.TXT: one line per fast file, "internal path;file name". The
// main window lists its sound lines in the fast-file box; the editor registers new fast files
// by adding or replacing a line. Lines of other kinds (graphics) are kept untouched.
#include "fastfile/fflup.hpp"
#include "platform/textlines.hpp"

#include <optional>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace yp {

inline constexpr const char* kCatalogueName = "FFINFO.TXT";
// The most of a catalogue that is read: the game's own is a few kilobytes.
inline constexpr std::int64_t kCatalogueCap = std::int64_t(4) << 20;
// What the callers show when the catalogue is not in the fast-file folder.
inline constexpr const char* kCatalogueMissingQuitting = "Error FFINFO.TXT not found!..Quitting";
inline constexpr const char* kCatalogueMissing = "Error FFINFO.TXT not found!";

struct Catalogue {
    std::string file;                // full path of the catalogue that was read
    std::vector<std::string> lines;  // every line, in file order, without line ends
    // One record per line of the file; the sound lines fill it from index 0 in file order and
    // the remaining records stay empty.
    std::vector<FflUp> fflup;
    int count = 0;                   // number of sound lines, that is of filled records
};

// A line is a sound line when its first five characters, in upper case, are "SOUND".
bool isSoundLine(std::string_view line);
// Splits a line at its first ";". A line without ";" gives the whole line in both fields.
FflUp splitCatalogueLine(std::string_view line);

// The catalogue file of a fast-file folder, found without regard to case; nothing when missing.
std::optional<std::string> findCatalogue(const std::string& fastfileDir);

// Reads the catalogue of a fast-file folder. Nothing when the file is missing; a file that
// exists but cannot be read throws IoError.
std::optional<Catalogue> readCatalogue(const std::string& fastfileDir);

enum class CatalogueWrite {
    Written,
    Missing,      // no catalogue in the folder: nothing written
    BadIndex,     // index is neither -1 nor the number of an existing line: nothing written
    BadText,      // path or file name holds a line break, which would split the line: nothing written
};

// Writes the line `path;filename` into the catalogue: appended when `index` is -1, otherwise
// in place of line `index` (counted from 0 over all lines). The whole file is written anew
// with CR LF line ends and put in place atomically. Throws IoError when it cannot be read or
// written; the old catalogue then stays as it was.
CatalogueWrite WriteCatalogueLine(const std::string& fastfileDir, const std::string& path,
                                  const std::string& filename, int index);

// Maps a catalogue file name (relative to the fast-file folder, "\" separated, outside input)
// to a path on disk. Each component is looked up without regard to case; a component that is
// not found is kept as written, so opening it reports the missing file. Names that would lead
// outside the fast-file folder (".." components, absolute paths, drive letters) and empty
// names give nothing.
std::optional<std::string> resolveCatalogueFile(const std::string& fastfileDir, const std::string& filename);

} // namespace yp
