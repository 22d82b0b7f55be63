/*
 * Carries out a planned change to fast files as a journalled sequence that can be recovered after
 * a crash, finishes changes that were cut short, and prunes the store. carryOut keeps every old
 * and new sound in the store, builds each new fast file in a sealed temporary beside it, records
 * the point, its changes and one journal row per file in one transaction, then renames each file
 * into place and clears the journal. recoverFolders reads leftover journal rows and, for each
 * folder, completes the rename, rebuilds the file from the store, or leaves a file that changed
 * since, then sweeps orphaned temporaries. prune drops the oldest kept restore points while the
 * sounds still named exceed the store limit, and deletes store files that nothing names.
 */
#include "mods/transaction.hpp"

#include "mods/sha256.hpp"
#include "platform/writing.hpp"
#include "sound/extract.hpp"
#include "sound/replace.hpp"
#include "sound/wavimage.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <set>

namespace yp::mods {

std::size_t Operation::soundCount() const {
    std::size_t n = 0;
    for (const FileWrite& f : files) n += f.sounds.size();
    return n;
}

// The range is checked before it is hashed.
std::string soundSha(const File& file, const WavRec& rec) {
    extract::checkSoundRange(file, rec.offset, rec.length);
    return sha256Of(file, rec.offset, rec.length);
}

namespace {

std::string changedSincePlanned(const std::string& path) {
    return path + " changed after the change was planned: nothing was written. Plan it again.";
}

// A sound kept in the store goes back byte for byte: it once lay in a fast file as it is, or it
// is already the consistent image of a pack's WAV.
incoming::Sound storedSound(const std::string& path) {
    // The whole file is taken as the image: length equals file size and the RIFF size is size
    // minus 8, as a consistent image would have.
    incoming::Sound s;
    s.source = path;
    s.identity = files::identityOf(path);
    s.bytesFrom = path;
    s.image.fileSize = s.identity.size;
    s.image.length = s.identity.size;
    s.image.storedRiffSize = static_cast<std::uint32_t>(s.identity.size - 8);
    return s;
}

struct StoredChange {
    std::size_t index;
    WavRec rec;
    std::string sha;
};

// Builds the fast file at `path` with the stored sounds in place, sealed beside it.
std::unique_ptr<files::TempFile> buildFromStore(const Store& store, const std::string& path, FastFileKind kind,
                                                const files::FileIdentity& identity,
                                                const std::vector<StoredChange>& changes,
                                                const replace::Progress& progress) {
    std::vector<incoming::Sound> sounds;
    sounds.reserve(changes.size());
    // Every stored sound is rehashed by checked() before any building starts, so a damaged store
    // file stops the build before anything is written.
    for (const StoredChange& c : changes) sounds.push_back(storedSound(store.checked(c.sha)));
    replace::Plan plan;
    plan.fastFilePath = path;
    plan.kind = kind;
    plan.identity = identity;
    // The pointers into sounds are taken only after all of its elements are in place and sounds
    // outlives the build, so they stay valid.
    for (std::size_t k = 0; k < changes.size(); ++k) plan.changes.push_back({changes[k].index, changes[k].rec, &sounds[k]});
    replace::Options options;
    options.progress = progress;
    options.changedMessage = changedSincePlanned;
    return replace::build(plan, options);
}

std::int64_t nextPoint(Database& db, std::int64_t game) {
    Statement get(db, "SELECT next_point FROM games WHERE id = ?");
    // A missing game row is a database error, not number 0.
    if (!get.bind(game).next()) throw db.error("read");
    const std::int64_t number = get.integer(0);
    Statement bump(db, "UPDATE games SET next_point = next_point + 1 WHERE id = ?");
    bump.bind(game).run();
    return number;
}

} // namespace

Written carryOut(Library& library, const Operation& op, const Progress& progress) {
    Written result;
    Store& store = library.store();
    Database& db = library.db();
    // One writer in the game's folder (the command line holds it already; a window takes it here).
    const files::FolderLock lock(op.fastFileDir);
    // Pruning in another Yowlpad must not take the sounds this change is about to name.
    const files::FolderLock storeLock(store.folder());

    // 1. Every old and new sound in the store, as planned; durable before the journal names them.
    store.deferSync();
    std::int64_t total = 0;
    for (const FileWrite& f : op.files) {
        // A fast file whose identity differs from the plan's is refused before anything is kept.
        if (files::identityOf(f.path) != f.identity) throw Refused(changedSincePlanned(f.path));
        const File ffl(f.path, File::Mode::Read);
        total += ffl.size();
        for (const SoundWrite& w : f.sounds) {
            extract::checkSoundRange(ffl, w.rec.offset, w.rec.length);
            // put gives the hash of the bytes there now, which must equal the planned before-hash.
            if (store.put(ffl, w.rec.offset, w.rec.length) != w.before) throw Refused(changedSincePlanned(f.path));
            if (!w.fromWav.empty()) {
                const File wav(w.fromWav, File::Mode::Read);
                // The WAV is examined and hashed again; if it changed since planning, the change
                // is refused.
                if (store.putImage(wav, wavimage::examine(wav)) != w.after) throw Refused(changedSincePlanned(w.fromWav));
            }
        }
    }

    // 2. Every new file built and sealed beside its fast file.
    std::vector<std::unique_ptr<files::TempFile>> built;
    std::int64_t doneBefore = 0;
    for (const FileWrite& f : op.files) {
        std::vector<StoredChange> changes;
        // Each file is built from the after-hashes in the store, not from the WAVs themselves.
        for (const SoundWrite& w : f.sounds) changes.push_back({w.sound.index, w.rec, w.after});
        const std::int64_t offset = doneBefore;
        replace::Progress told;
        if (progress)
            told = [&, offset](std::int64_t done, std::int64_t) { return progress(offset + done, total); };
        auto tmp = buildFromStore(store, f.path, f.kind, f.identity, changes, told);
        // A cancelled build returns before any point or journal row exists, and no fast file has
        // been renamed over.
        if (!tmp) {
            result.cancelled = true;
            return result;
        }
        doneBefore += tmp->file().size();
        built.push_back(std::move(tmp));
    }

    // Every sound the journal is about to name is made durable first.
    store.sync();

    // 3. Named where no writer takes them for leftovers, then the journal and the change in one
    // database transaction.
    std::vector<std::string> pending;
    std::vector<files::FileIdentity> before, after;
    for (std::size_t k = 0; k < built.size(); ++k) {
        pending.push_back(built[k]->nameForJournal());
        before.push_back(files::identityOf(op.files[k].path));
        after.push_back(files::identityOf(pending.back()));
        // The target is checked once more after building; a changed target is still refused at
        // this point.
        if (before.back() != op.files[k].identity) throw Refused(changedSincePlanned(op.files[k].path));
    }
    // The folder is synced so the pending names survive a crash once the journal points at them.
    files::syncFolder(op.fastFileDir);
    {
        Database::Transaction t(db);
        const std::int64_t number = nextPoint(db, op.game);
        Statement point(db, "INSERT INTO points(game, number, time, what) VALUES (?, ?, ?, ?)");
        point.bind(op.game).bind(number).bind(std::int64_t(std::time(nullptr))).bind(op.what).run();
        const std::int64_t pointId = db.lastInsertId();
        Statement change(db, "INSERT INTO changes(point, fastfile, idx, name, path, before, after) VALUES (?, ?, ?, ?, ?, ?, ?)");
        Statement original(db, "INSERT OR IGNORE INTO originals(game, fastfile, idx, name, path, sha, point) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (const FileWrite& f : op.files)
            for (const SoundWrite& w : f.sounds) {
                const SoundRef& s = w.sound;
                change.bind(pointId).bind(s.fastFile).bind(std::int64_t(s.index)).bind(s.name).bind(s.path)
                    .bind(w.before).bind(w.after).run();
                change.reset();
                original.bind(op.game).bind(s.fastFile).bind(std::int64_t(s.index)).bind(s.name).bind(s.path)
                    .bind(w.before).bind(pointId).run();
                original.reset();
            }
        // The caller's own rows go into the same transaction as the point.
        if (op.record) op.record(db, pointId);
        Statement journal(db, "INSERT INTO journal(point, seq, target, pending, before_size, before_ns, after_size, "
                              "after_ns) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        // seq k numbers the files of a point; recovery reads them back in that order.
        for (std::size_t k = 0; k < built.size(); ++k) {
            journal.bind(pointId).bind(std::int64_t(k)).bind(op.files[k].path).bind(pending[k])
                .bind(before[k].size).bind(before[k].modifiedNs).bind(after[k].size).bind(after[k].modifiedNs).run();
            journal.reset();
        }
        t.commit();
        // Only after the commit are the temporaries kept on disk, where the journal can find them.
        for (auto& tmp : built) tmp->keepForJournal();
        result.point = number;

        // 4. Every file in place.
        for (std::size_t k = 0; k < built.size(); ++k) built[k]->moveOver(op.files[k].path);

        // 5. Done.
        Statement clear(db, "DELETE FROM journal WHERE point = ?");
        clear.bind(pointId).run();
    }
    prune(library);
    return result;
}

namespace {

struct JournalRow {
    std::int64_t point;
    std::string target;
    std::string pending;
    files::FileIdentity before, after;
};

// Any IoError, such as a missing file, gives nullopt.
std::optional<files::FileIdentity> identityIfThere(const std::string& path) {
    try {
        return files::identityOf(path);
    } catch (const IoError&) {
        return std::nullopt;
    }
}

// The new content of `row.target` was lost before its rename (someone removed it): built again
// from the store, from the file as it was before.
void rebuildAfter(Library& library, const JournalRow& row) {
    Database& db = library.db();
    const std::string name = files::fileName(row.target);
    // Change rows record only the fast file's name, so the target's name selects them.
    Statement changes(db, "SELECT idx, after FROM changes WHERE point = ? AND fastfile = ?");
    changes.bind(row.point).bind(name);
    // The target as it is now, which recovery found equal to its identity before the change.
    const File source(row.target, File::Mode::Read);
    const SoundListing listing = listSounds(source, row.target);
    std::vector<StoredChange> wanted;
    while (changes.next()) {
        const auto index = std::size_t(changes.integer(0));
        // An index that no longer fits the listing is refused.
        if (index >= listing.recs.size()) throw Refused(changedSincePlanned(row.target));
        wanted.push_back({index, listing.recs[index], changes.text(1)});
    }
    if (wanted.empty()) return;
    auto tmp = buildFromStore(library.store(), row.target, listing.kind, files::identityOf(row.target), wanted, {});
    tmp->moveOver(row.target);
}

// Removes the journalled files in `dir` that no journal lists and no live process holds.
void sweep(Database& db, const std::string& dir) {
    // Pending names from every game's journal, so no listed file is swept.
    std::set<std::string> listed;
    Statement all(db, "SELECT pending FROM journal");
    while (all.next()) listed.insert(all.text(0));
    std::vector<std::string> names;
    try {
        names = files::listDir(dir);
    } catch (const IoError&) {
        return;
    }
    bool removed = false;
    for (const std::string& name : names) {
        if (!files::isJournalledName(name)) continue;
        const std::string path = files::join(dir, name);
        if (listed.count(path)) continue;
        // O_NOFOLLOW keeps a symbolic link from being followed, and O_NONBLOCK keeps open from
        // waiting.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // Only regular files on which a non-blocking exclusive flock succeeds are unlinked, so a
        // file another live process holds locked stays.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlink(path.c_str()) == 0)
            removed = true;
        ::close(fd);
    }
    // The folder is synced only when something was removed.
    if (removed) files::syncFolder(dir);
}

} // namespace

namespace {

std::vector<std::string> recoverFolders(Library& library, const std::string& fastFileDir,
                                        std::optional<std::chrono::milliseconds> wait);

} // namespace

std::vector<std::string> recover(Library& library, const std::string& fastFileDir) {
    return recoverFolders(library, fastFileDir, std::nullopt);
}

namespace {

std::vector<std::string> recoverFolders(Library& library, const std::string& fastFileDir,
                                        std::optional<std::chrono::milliseconds> wait) {
    Database& db = library.db();
    std::vector<std::string> lines;
    // An empty folder means every game; gameKey gives the form stored in games.folder.
    const std::string only = fastFileDir.empty() ? std::string() : gameKey(fastFileDir);
    std::map<std::string, std::vector<JournalRow>> byFolder;
    {
        Statement rows(db, "SELECT j.point, j.target, j.pending, j.before_size, j.before_ns, j.after_size, j.after_ns, "
                           "g.folder FROM journal j JOIN points p ON p.id = j.point JOIN games g ON g.id = p.game "
                           "ORDER BY j.point, j.seq");
        // Rows are grouped by folder in point and seq order.
        while (rows.next()) {
            const std::string folder = rows.text(7);
            if (!only.empty() && folder != only) continue;
            byFolder[folder].push_back({rows.integer(0), rows.text(1), rows.text(2), {rows.integer(3), rows.integer(4)},
                                        {rows.integer(5), rows.integer(6)}});
        }
    }
    // The requested folder is visited even with no journal rows, so it is still swept.
    if (!only.empty()) byFolder.try_emplace(only);
    for (const auto& [folder, rows] : byFolder) {
        std::optional<files::FolderLock> lock;
        // Without a wait the lock is taken with no time limit; with one, a folder whose lock is
        // not taken in time is skipped.
        if (!wait) {
            lock.emplace(folder);
        } else {
            try {
                lock.emplace(folder, *wait);
            } catch (const Refused&) {
                continue;  // being written by another Yowlpad, which completes its own change
            }
        }
        std::set<std::int64_t> points;
        for (const JournalRow& row : rows) {
            points.insert(row.point);
            const auto now = identityIfThere(row.target);
            const std::string name = files::fileName(row.target);
            // Pending file there: renamed into place if the target is as before, otherwise
            // removed. Pending file gone: rebuilt from the store if the target is as before;
            // nothing to report if the target equals `after`, since the rename already happened;
            // otherwise reported as changed.
            if (files::isRegularFile(row.pending)) {
                if (now && *now == row.before) {
                    files::renameFile(row.pending, row.target);
                    files::syncFolder(folder);
                    lines.push_back(name + ": the change cut short was completed");
                } else {
                    files::removeFile(row.pending);
                    files::syncFolder(folder);
                    lines.push_back(name + " changed after a change to it was cut short: it was left as it is");
                }
            } else if (now && *now == row.before) {
                rebuildAfter(library, row);
                lines.push_back(name + ": the change cut short was completed from Yowlpad's store");
            } else if (!now || *now != row.after) {
                lines.push_back(name + " changed after a change to it was cut short: it was left as it is");
            }
        }
        // All points seen in this folder lose their journal rows in one transaction, after every
        // row is handled.
        Database::Transaction t(db);
        Statement clear(db, "DELETE FROM journal WHERE point = ?");
        for (std::int64_t p : points) {
            clear.bind(p).run();
            clear.reset();
        }
        t.commit();
        sweep(db, folder);
    }
    return lines;
}

} // namespace

std::vector<std::string> recoverAtStart() {
    std::optional<Library> library = Library::ifPresent();
    // No library, or an empty journal, returns before any folder is locked.
    if (!library) return {};
    {
        Statement any(library->db(), "SELECT 1 FROM journal LIMIT 1");
        if (!any.next()) return {};
    }
    // A wait of 0 ms means a folder another Yowlpad is writing is skipped.
    return recoverFolders(*library, {}, std::chrono::milliseconds(0));
}

int prune(Library& library) {
    Store& store = library.store();
    std::optional<files::FolderLock> lock;
    try {
        // Another Yowlpad keeping sounds right now: pruning waits for a later change.
        lock.emplace(store.folder(), std::chrono::milliseconds(0));
    } catch (const Error&) {
        return 0;
    }
    Database& db = library.db();
    const std::int64_t limit = library.storeLimit();

    // How often each sound is named by what is always kept, and by each restore point.
    std::map<std::string, int> uses;
    const auto count = [&](const char* sql) {
        Statement s(db, sql);
        while (s.next()) ++uses[s.text(0)];
    };
    count("SELECT sha FROM originals");
    count("SELECT s.sha FROM pack_sounds s JOIN packs p ON p.id = s.pack WHERE p.removed_point IS NULL");
    count("SELECT s.replaced FROM pack_sounds s JOIN packs p ON p.id = s.pack WHERE p.removed_point IS NULL");
    // Changes of points still in the journal count as always kept.
    count("SELECT c.before FROM changes c JOIN journal j ON j.point = c.point");
    count("SELECT c.after FROM changes c JOIN journal j ON j.point = c.point");
    std::vector<std::pair<std::int64_t, std::vector<std::string>>> points;  // oldest first
    {
        // One row per change of each kept point not in the journal, ordered by point id from
        // oldest.
        Statement s(db, "SELECT p.id, c.before, c.after FROM points p JOIN changes c ON c.point = p.id "
                        "WHERE p.kept = 1 AND p.id NOT IN (SELECT point FROM journal) ORDER BY p.id");
        while (s.next()) {
            // A new entry starts whenever the point id changes, which depends on the ORDER BY.
            if (points.empty() || points.back().first != s.integer(0)) points.push_back({s.integer(0), {}});
            for (int col : {1, 2}) {
                points.back().second.push_back(s.text(col));
                ++uses[s.text(col)];
            }
        }
    }
    std::map<std::string, std::int64_t> sizes;
    std::int64_t kept = 0;
    for (const std::string& sha : store.all()) {
        sizes[sha] = store.sizeOf(sha);
        // kept sums the sizes of store files that are named at least once; hashes named but
        // missing from the store add nothing.
        if (uses.count(sha)) kept += sizes[sha];
    }
    int dropped = 0;
    std::vector<std::int64_t> drop;
    // With a limit of 100 and kept at 150, dropping an oldest point whose before A (30) and after
    // B (40) nobody else names subtracts 70, leaving 80, and the loop stops.
    for (const auto& [point, shas] : points) {
        if (kept <= limit) break;
        for (const std::string& sha : shas)
            if (--uses[sha] == 0) {
                kept -= sizes.count(sha) ? sizes[sha] : 0;
                uses.erase(sha);
            }
        drop.push_back(point);
        ++dropped;
    }
    if (!drop.empty()) {
        Database::Transaction t(db);
        // Dropped points stay as rows with kept = 0; only their change rows are deleted.
        Statement mark(db, "UPDATE points SET kept = 0 WHERE id = ?");
        Statement forget(db, "DELETE FROM changes WHERE point = ?");
        for (std::int64_t p : drop) {
            mark.bind(p).run();
            mark.reset();
            forget.bind(p).run();
            forget.reset();
        }
        t.commit();
    }
    // Removes every store file with no remaining use, including files that nothing ever named.
    for (const auto& [sha, size] : sizes)
        if (!uses.count(sha)) store.remove(sha);
    // The number of points dropped, or 0 when the store lock was not taken.
    return dropped;
}

} // namespace yp::mods
