#pragma once
// A sound pack as a player downloads it: an archive (.zip, .7z, .rar, read through libarchive)
// or a folder, holding WAV files and a manifest pack.json at its root or under one top folder.
//
// The manifest of format 2 names, per sound, its target and what it was made for:
//   { "format": 2, "name": "Marine Voices", "version": "1.2", "author": "...", "description": "...",
//     "sounds": [ { "fastfile": "Colony.ffl", "index": 3, "name": "alarm.wav",
//                   "path": "sound\\Env\\Colony", "original_sha256": "1f3a...", "sha256": "9bc2...",
//                   "file": "Colony/alarm.wav" } ] }
// In place of "fastfile", "index", "name" and "path", a sound may be targeted by its bytes:
//   { "everywhere": true, "original_sha256": "1f3a...", "sha256": "9bc2...", "file": "alarm.wav" }
// means every copy of that original in every fast file of the game (see mods/gameindex.hpp).
// "fastfile" is the fast file's name in the game's fast-file folder (any case; COMMON.FFL too);
// "index", "name" and "path" the sound as listed there (UTF-8); "original_sha256" the SHA-256
// of the sound the pack was made for, "sha256" of the sound it brings (the bytes that go into
// the fast file: the WAV's consistent image); "file" its WAV in the pack, a relative path.
// The manifest `extract --all` writes (format 1: "fastfile" and sounds without hashes) and a
// folder without a manifest are packs too: their sounds are matched against one fast file as
// `apply` matches them.
//
// Archives are strangers' input. Every entry is checked before a byte of it is written: a path
// that is absolute, climbs out with "..", or names a drive is refused, and so are links and
// anything but plain files and folders, two entries of one name (in any case), more entries,
// longer paths or more bytes than any sound pack needs, and an archive that expands far beyond
// its own size. Its files are unpacked into a private folder in the user's data folder (never
// the game's), which goes when the pack is closed.
#include "platform/error.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace yp::mods {

inline constexpr const char* kManifestName = "pack.json";
inline constexpr int kManifestFormat = 2;

struct PackSound {
    std::string fastFile;         // as the manifest names it
    std::size_t index = 0;
    std::string name;             // UTF-8
    std::string path;             // UTF-8, "" in COMMON.FFL
    std::string originalSha;      // "" when the manifest does not say
    std::string sha;              // "" when the manifest does not say
    std::string file;             // relative path in the pack, '/' between folders
    bool everywhere = false;      // every copy of `originalSha`: no fast file, index, name or path
};

struct Manifest {
    int format = 0;               // 2; 1 for extract --all's; 0 for none
    std::string name;
    std::string version;
    std::string author;
    std::string description;
    std::string fastFile;         // format 1 only: the fast file it was extracted from
    std::vector<PackSound> sounds;  // format 2 only
};

// Reads and checks a format-2 manifest's text; `where` names it in errors. Throws FormatError
// naming what is wrong (not JSON, a field missing or of the wrong type, a file that is not a
// plain relative path, a sound or a file given twice). A text without "format" is not format 2:
// gives a Manifest of format 1 with only `fastFile` set (read by sound/packfolder.hpp).
Manifest parseManifest(const std::string& text, const std::string& where);
// The manifest's text, as pack create writes it.
std::string manifestText(const Manifest& manifest);

// The limits an archive must keep to.
struct ArchiveLimits {
    std::size_t maxEntries = 20000;
    std::int64_t maxEntryBytes = std::int64_t(256) << 20;
    std::int64_t maxTotalBytes = std::int64_t(2) << 30;
    std::size_t maxPathBytes = 1024;
    std::size_t maxDepth = 16;
    // Expanding beyond this many times the archive's own size (and beyond `ratioFloor` bytes)
    // is the mark of an archive made to fill a disk.
    std::int64_t maxRatio = 100;
    std::int64_t ratioFloor = std::int64_t(16) << 20;
};

// The check every entry path goes through: a relative path of plain names, '/' (or '\\')
// between them. Gives the path with '/' separators, or nothing for a path that must be refused.
std::optional<std::string> safeRelativePath(const std::string& path, const ArchiveLimits& limits = {});

class OpenedPack {
public:
    // Opens the pack at `path`: a folder as it is, an archive unpacked into a new folder under
    // `workFolder`. Throws Refused naming the pack and what is wrong with it (a hostile entry, no
    // WAV at all), FormatError for a file that is no archive libarchive reads or a manifest that
    // cannot be read, IoError for a failed read or write.
    OpenedPack(const std::string& path, const std::string& workFolder, const ArchiveLimits& limits = {});
    ~OpenedPack();
    OpenedPack(const OpenedPack&) = delete;
    OpenedPack& operator=(const OpenedPack&) = delete;

    const std::string& source() const { return source_; }  // what the user named
    const std::string& root() const { return root_; }       // the folder holding the pack's files
    const Manifest& manifest() const { return manifest_; }
    bool unpacked() const { return !unpackedInto_.empty(); }
    // The path of a file of the pack given by its relative path; Refused when it is not a plain
    // file there.
    std::string fileOf(const std::string& relative) const;
    // The name a pack without a name of its own is known by: its file or folder name.
    std::string fallbackName() const;

private:
    std::string source_;
    std::string root_;
    std::string unpackedInto_;
    Manifest manifest_;
};

// Whether `path` names a file libarchive should read as an archive (by its first bytes, so a
// renamed .zip is still one). Throws IoError when it cannot be read.
bool looksLikeArchive(const std::string& path);

} // namespace yp::mods
