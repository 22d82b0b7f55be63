#pragma once
// The content store: every sound bytes the mods ever need again (what a pack brings, what it
// replaced, each sound's original), one file per distinct content, named by its SHA-256 and
// kept under the first two digits ("store/1f/1f3a9c..."). A sound two packs or ten restore points
// share is kept once, so a restore point costs only the sounds it changed.
//
// Files appear whole or not at all (written under a name of their own, synced, then linked into
// place), are never changed, and are checked against their name before their bytes go into a
// fast file. Lives in the user's data folder beside the mods database, never in the game's.
#include "platform/files.hpp"
#include "sound/wavimage.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace yp::mods {

class Store {
public:
    explicit Store(std::string folder);

    const std::string& folder() const { return folder_; }
    // Where the bytes of `sha` are (whether or not they are there).
    std::string pathOf(const std::string& sha) const;
    bool has(const std::string& sha) const;

    // Sounds kept from now on are made durable together by sync() rather than each on its
    // own: one flush of the disk instead of two per sound.
    void deferSync() { deferred_ = true; }
    // Makes every sound kept since deferSync() durable. Throws IoError.
    void sync();

    // Keeps `length` bytes of `file` from `offset`; gives their SHA-256. Bytes already kept are
    // not written again. Durable when it returns (unless deferred). Throws IoError.
    std::string put(const File& file, std::int64_t offset, std::int64_t length);
    // Keeps the consistent image of a WAV file (what it puts into a fast file).
    std::string putImage(const File& wav, const wavimage::WavImage& image);

    // The path of `sha`'s bytes after checking they still hash to it: a store file that was
    // damaged or removed is never written into a game. Throws Refused naming what is wrong.
    std::string checked(const std::string& sha) const;

    // Every hash kept, and their bytes in all.
    std::vector<std::string> all() const;
    std::int64_t size() const;
    std::int64_t sizeOf(const std::string& sha) const;  // 0 when not kept
    // Removes the bytes of `sha`; never throws.
    void remove(const std::string& sha) noexcept;

private:
    std::string folder_;
    bool deferred_ = false;
    bool unsynced_ = false;
};

} // namespace yp::mods
