#pragma once
// The game index: every sound of the game's COMMON.FFL and of every sound fast file its
// catalogue names, with its fast file, line, name, internal path, length, format, the game's
// verdict and the SHA-256 of its bytes, kept in the user's mods database so that the whole game
// can be searched and its copies found without opening a fast file.
//
// A refresh reads again only the fast files whose size or modification time differ from those
// they had when last read, and drops those that are gone or no longer named. Reading a fast
// file costs what listing it costs: its entry table, then each sound once, in order, never the
// whole file at once (a sound up to kWholeSoundBytes is read in one piece, a larger one in
// blocks).
//
// Sounds holding the same bytes are copies of one another: every sound knows in how many
// places of the game it lives.
#include "mods/library.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace yp::mods {

// Sounds up to this size are read into memory once and hashed and checked from there.
inline constexpr std::int64_t kWholeSoundBytes = std::int64_t(8) << 20;

struct IndexedSound {
    std::string fastFile;   // the name in the fast-file folder, as on disk
    std::size_t index = 0;
    std::string name;       // UTF-8
    std::string path;       // UTF-8, "" in COMMON.FFL
    std::int64_t length = 0;
    std::string format;     // "PCM 22,050 Hz 16-bit mono"; "" when the header cannot be read
    std::string verdict;    // why the game would not play it; "" when it does
    std::string sha;        // "" when its bytes could not be read
    std::int64_t copies = 1;  // the places in the game holding the same bytes, this one included

    // "sound\Env\Colony\alarm.wav", or the name alone in COMMON.FFL.
    std::string internalName() const;
};

// Sounds holding the same bytes.
struct CopyGroup {
    std::string sha;
    std::int64_t length = 0;
    std::vector<IndexedSound> sounds;   // in the game's order
};

// What a refresh did.
struct IndexRefresh {
    std::vector<std::string> read;      // the fast files read again, in the game's order
    std::size_t kept = 0;               // fast files unchanged since they were read
    std::vector<std::string> dropped;   // fast files gone or no longer named
    // One sentence per fast file that could not be listed or is missing.
    std::vector<std::string> problems;
    bool cancelled = false;
};

// Fast files done of the total, and the one being read; false cancels (the files read before
// stay indexed).
using IndexProgress = std::function<bool(std::size_t done, std::size_t total, const std::string& fastFile)>;

// The game's sound fast files: COMMON.FFL first, then each sound line of the catalogue, each
// file once (paths; a file named but missing is included, so it is reported). Lines naming
// a file outside the folder are left out and said in `problems`. Throws IoError when the
// catalogue is missing or cannot be read.
std::vector<std::string> gameFastFiles(const std::string& fastFileDir, std::vector<std::string>* problems = nullptr);

// Lower case for a search that does not mind case: the ASCII letters and the capitals of
// Latin-1 (the game's names are Latin-1, kept as UTF-8), the rest as it is.
std::string foldCase(std::string_view utf8);

// "PCM 22,050 Hz 16-bit mono".
std::string formatText(std::uint16_t formatTag, std::uint32_t rate, std::uint16_t bits, std::uint16_t channels);

class GameIndex {
public:
    // The index of the game whose fast-file folder is `fastFileDir` (its row made if needed).
    // Throws IoError.
    GameIndex(Library& library, const std::string& fastFileDir);

    // Brings the index up to date with the fast files. Throws IoError for the database or the
    // catalogue; a fast file that cannot be read is a problem of the result, not an error.
    IndexRefresh refresh(const IndexProgress& progress = {});

    // Sounds whose name, internal path or whole internal name holds `pattern` (case does not
    // matter; an empty pattern gives every sound), in the game's order.
    std::vector<IndexedSound> find(const std::string& pattern);
    // Sounds holding the bytes of SHA-256 `sha`.
    std::vector<IndexedSound> withSha(const std::string& sha);
    // Every group of two or more sounds with the same bytes, most copies first.
    std::vector<CopyGroup> copies();

    std::int64_t game() const { return game_; }
    const std::string& fastFileDir() const { return dir_; }

private:
    void countCopies();
    std::vector<IndexedSound> select(const std::string& where, const std::vector<std::string>& values);

    Library& library_;
    std::string dir_;
    std::int64_t game_ = 0;
};

} // namespace yp::mods
