#pragma once
// A sound pack: a folder holding the sounds of one fast file as WAV files, plus a small
// manifest, "pack.json", that says which file is which sound. "Extract all" writes one; the
// apply reads one back (sound/packapply.hpp). A modder edits the WAVs in between with any
// audio editor.
//
// File names: each sound's name as listed (Latin-1 in the fast file, UTF-8 on disk). Two sounds
// of one archive may share a name (in different internal folders): the later one gets its index
// before the extension ("drip.wav", "drip-7.wav"). A name that is not a plain file name (empty,
// "." or "..", holding "/" or NUL) is never used as one: that sound is not written, and said so.
// Names are outside input; nothing is ever written outside the chosen folder.
//
// The manifest (nlohmann-json), as written:
//   { "fastfile": "SND12.FFL",
//     "sounds": [ { "index": 0, "name": "drip.wav", "path": "sound\\Env\\MyLevel", "file": "drip.wav" }, ... ] }
// "name" and "path" are the sound's listed name and internal path turned into UTF-8 from
// Latin-1; "file" is the WAV's file name in the folder. Only the sounds written are listed.
#include "fastfile/wavrec.hpp"
#include "platform/error.hpp"
#include "platform/files.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace yp::pack {

inline constexpr const char* kManifestName = "pack.json";

struct ManifestEntry {
    std::size_t index = 0;  // the sound's line in the fast file's listing
    std::string name;       // as listed, UTF-8
    std::string path;       // internal path, UTF-8 ("" in COMMON.FFL)
    std::string file;       // the WAV's file name in the folder
    bool operator==(const ManifestEntry&) const = default;
};

struct Manifest {
    std::string fastFile;   // the fast file's name as the main window shows it ("SND12.FFL", "Common.ffl")
    std::vector<ManifestEntry> sounds;  // in index order
    bool operator==(const Manifest&) const = default;
};

// One file name per record, in order: the sound's name in UTF-8 made distinct as above, or
// nothing for a name that is not a plain file name.
std::vector<std::optional<std::string>> packFileNames(const std::vector<WavRec>& recs);

// Writes `manifest` as DIR/pack.json (replacing it whole: atomicWrite). Throws IoError.
void writeManifest(const std::string& dir, const Manifest& manifest);
// Reads DIR/pack.json. Nothing when the folder has none. Throws FormatError (naming the file and
// what is wrong: not JSON, a field missing or of the wrong type, a "file" that is not a plain
// file name, an index given twice) and IoError when it cannot be read.
std::optional<Manifest> readManifest(const std::string& dir);

// Progress of a long operation: `done` of `total` steps; returning false cancels.
using PackProgress = std::function<bool(std::size_t done, std::size_t total)>;

struct ExtractAllResult {
    Manifest manifest;                  // what was written (also in DIR/pack.json)
    std::vector<std::string> skipped;   // one message per sound not written (its name is no plain file name)
    bool cancelled = false;             // stopped by the progress callback; what was written so far stays,
                                        // and the manifest lists exactly that
};

// Writes every sound of the fast file at `fflPath` (listed as `recs`, shown as `shownName`) into
// `dir` (created if missing), each byte for byte, an existing file of the same name replaced
// whole, then the manifest. Progress is told before each sound and once at the end.
// Throws IoError for a failed read or write (files written before it stay), FormatError for a
// record that does not describe the file's bytes.
ExtractAllResult extractAll(const std::string& fflPath, const std::string& shownName,
                            const std::vector<WavRec>& recs, const std::string& dir,
                            const PackProgress& progress = {});

// The files in `dir` that extractAll would replace: the file names it would write that exist
// there already (in the folder's own spelling), plus pack.json. For the window's question before
// overwriting.
std::vector<std::string> filesToReplace(const std::vector<WavRec>& recs, const std::string& dir);

} // namespace yp::pack
