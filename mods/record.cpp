/*
 * Keeps a restore point for a write to one fast file. begin() stores the chosen sounds' current
 * bytes in the content store and remembers their hashes; finish(), called after the write, stores
 * them again and records a point only for the sounds whose hash changed. Both look sounds up by
 * index in a fresh listing of the fast file, so between the two calls the same indices must still
 * name the same sounds. Each call turns any Error into a message through the warn callback instead
 * of throwing: begin() then gives null, and finish() records nothing more.
 */
#include "mods/record.hpp"

#include "fastfile/listing.hpp"
#include "mods/transaction.hpp"

#include <ctime>

namespace yp::mods {

// One kept sound: its index in the listing, its name and path converted from Latin-1 to UTF-8 for
// the database, and the store hash of its bytes before the write.
struct Recording::Sound {
    std::size_t index;
    std::string name;
    std::string path;
    std::string before;
};

// Defined here, where Sound is a complete type, so the vector of sounds can be destroyed.
Recording::~Recording() = default;

std::unique_ptr<Recording> Recording::begin(const std::string& fastFilePath, const std::vector<std::size_t>& indices,
                                            const Warn& warn) {
    try {
        std::optional<Library> present = Library::ifPresent();
        // No mods database means no recording and no warning, since an import alone keeps no
        // restore point.
        if (!present) return nullptr;
        std::unique_ptr<Recording> r(new Recording);
        r->library_ = std::make_unique<Library>(std::move(*present));
        r->path_ = fastFilePath;
        r->warn_ = warn;
        const File file(fastFilePath, File::Mode::Read);
        const SoundListing listing = listSounds(file, fastFilePath);
        for (std::size_t index : indices) {
            // An index past the listing is skipped without a word, and finish() skips it the same
            // way.
            if (index >= listing.recs.size()) continue;
            const WavRec& rec = listing.recs[index];
            r->sounds_.push_back({index, latin1ToUtf8(rec.name), latin1ToUtf8(rec.path),
                                  r->library_->store().put(file, rec.offset, rec.length)});
        }
        return r;
    } catch (const Error& e) {
        if (warn) warn(std::string("No restore point will be kept of this change: ") + e.what());
        return nullptr;
    }
}

void Recording::finish(const std::string& what) {
    try {
        Library& library = *library_;
        Database& db = library.db();
        const File file(path_, File::Mode::Read);
        const SoundListing listing = listSounds(file, path_);
        const std::string fastFile = files::fileName(path_);
        // Holds pointers into sounds_, which is not modified from here on, so they stay valid.
        std::vector<std::pair<const Sound*, std::string>> changed;
        for (const Sound& s : sounds_) {
            if (s.index >= listing.recs.size()) continue;
            const WavRec& rec = listing.recs[s.index];
            const std::string after = library.store().put(file, rec.offset, rec.length);
            // Only sounds whose hash differs go into the point: with three indices of which one
            // was rewritten, the point gets one change row.
            if (after != s.before) changed.push_back({&s, after});
        }
        // Nothing changed: no point is made and no point number is used.
        if (changed.empty()) return;
        // A path with no folder part belongs to the game in the current folder ".".
        const std::int64_t game = *library.game(files::parentDir(path_).empty() ? "." : files::parentDir(path_), true);
        // The point number is read and bumped, and the point, its changes and the originals are
        // inserted, all inside one transaction committed at the end.
        Database::Transaction t(db);
        Statement number(db, "SELECT next_point FROM games WHERE id = ?");
        number.bind(game).next();
        const std::int64_t n = number.integer(0);
        Statement bump(db, "UPDATE games SET next_point = next_point + 1 WHERE id = ?");
        bump.bind(game).run();
        Statement point(db, "INSERT INTO points(game, number, time, what) VALUES (?, ?, ?, ?)");
        point.bind(game).bind(n).bind(std::int64_t(std::time(nullptr))).bind(what).run();
        const std::int64_t pointId = db.lastInsertId();
        Statement change(db, "INSERT INTO changes(point, fastfile, idx, name, path, before, after) VALUES (?, ?, ?, ?, ?, ?, ?)");
        // A row that would clash with one already there is ignored, so an original recorded by an
        // earlier point stays as it was.
        Statement original(db, "INSERT OR IGNORE INTO originals(game, fastfile, idx, name, path, sha, point) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (const auto& [s, after] : changed) {
            change.bind(pointId).bind(fastFile).bind(std::int64_t(s->index)).bind(s->name).bind(s->path).bind(s->before)
                .bind(after).run();
            // Reset so the same prepared statement can be bound again for the next sound.
            change.reset();
            original.bind(game).bind(fastFile).bind(std::int64_t(s->index)).bind(s->name).bind(s->path).bind(s->before)
                .bind(pointId).run();
            original.reset();
        }
        t.commit();
        // Runs only after the commit, so the new point is already one of those prune weighs
        // against the store limit.
        prune(library);
    } catch (const Error& e) {
        if (warn_) warn_(std::string("The change was written, but no restore point was kept of it: ") + e.what());
    }
}

} // namespace yp::mods
