/*
 * Wraps the SQLite C API for the mod records. Database opens or creates the file, turns on
 * write-ahead logging, full sync and foreign keys, and brings the schema up to version 2 inside
 * one immediate transaction. Statement prepares one SQL statement, binds parameters in call order,
 * steps through rows and reads columns. Transaction begins when constructed and rolls back in its
 * destructor unless commit ran. Statement and Transaction hold their Database by reference, so it
 * must outlive them, and each SQLite failure becomes an IoError carrying the operation, the path
 * and SQLite's message.
 */
#include "mods/database.hpp"

#include <sqlite3.h>

namespace yp::mods {

namespace {

// The tables, as the program writes them. A database of an older version is brought up to
// this one step by step through user_version.
constexpr const char* kSchema1 = R"sql(
CREATE TABLE games (
    id INTEGER PRIMARY KEY,
    folder TEXT NOT NULL UNIQUE,          -- the fast-file folder, absolute and canonical
    next_point INTEGER NOT NULL DEFAULT 1 -- the number the next restore point gets
);
CREATE TABLE points (                     -- restore points: one per change written
    id INTEGER PRIMARY KEY,
    game INTEGER NOT NULL REFERENCES games(id),
    number INTEGER NOT NULL,              -- 1, 2, 3... within the game
    time INTEGER NOT NULL,                -- seconds since 1970, UTC
    what TEXT NOT NULL,
    kept INTEGER NOT NULL DEFAULT 1,      -- 0 once pruned: its sounds are no longer kept
    UNIQUE (game, number)
);
CREATE TABLE changes (                    -- the sounds a restore point's change wrote
    point INTEGER NOT NULL REFERENCES points(id),
    fastfile TEXT NOT NULL COLLATE NOCASE,
    idx INTEGER NOT NULL,
    name TEXT NOT NULL,
    path TEXT NOT NULL,
    before TEXT NOT NULL,                 -- SHA-256 of the sound before
    after TEXT NOT NULL                   -- and after
);
CREATE INDEX changes_by_point ON changes(point);
CREATE TABLE originals (                  -- each sound as it was before Yowlpad first wrote it
    game INTEGER NOT NULL REFERENCES games(id),
    fastfile TEXT NOT NULL COLLATE NOCASE,
    idx INTEGER NOT NULL,
    name TEXT NOT NULL,
    path TEXT NOT NULL,
    sha TEXT NOT NULL,
    point INTEGER NOT NULL,               -- the restore point that recorded it
    PRIMARY KEY (game, fastfile, idx)
);
CREATE TABLE packs (
    id INTEGER PRIMARY KEY,
    game INTEGER NOT NULL REFERENCES games(id),
    position INTEGER NOT NULL,            -- install order: a later pack wins a sound
    name TEXT NOT NULL,
    version TEXT NOT NULL,
    author TEXT NOT NULL,
    description TEXT NOT NULL,
    forced INTEGER NOT NULL DEFAULT 0,    -- installed over other originals than it was made for
    installed_point INTEGER NOT NULL REFERENCES points(id),
    removed_point INTEGER REFERENCES points(id)  -- NULL while installed
);
CREATE INDEX packs_by_game ON packs(game, removed_point);
CREATE TABLE pack_sounds (
    pack INTEGER NOT NULL REFERENCES packs(id),
    fastfile TEXT NOT NULL COLLATE NOCASE,
    idx INTEGER NOT NULL,
    name TEXT NOT NULL,
    path TEXT NOT NULL,
    sha TEXT NOT NULL,                    -- what the pack brings (as written)
    original TEXT NOT NULL,               -- what the pack was made for ("" when it does not say)
    replaced TEXT NOT NULL                -- what the file held when the pack went in
);
CREATE INDEX pack_sounds_by_pack ON pack_sounds(pack);
CREATE TABLE journal (                    -- renames of a change being put in place
    point INTEGER NOT NULL REFERENCES points(id),
    seq INTEGER NOT NULL,
    target TEXT NOT NULL,                 -- the fast file
    pending TEXT NOT NULL,                -- its new content, sealed, under a journalled name
    before_size INTEGER NOT NULL,         -- the fast file's identity before the rename
    before_ns INTEGER NOT NULL,
    after_size INTEGER NOT NULL,          -- and the new content's, which the rename keeps
    after_ns INTEGER NOT NULL
);
CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
)sql";

// The game index (mods/gameindex.hpp): every sound of the game's fast files as last read, and
// each fast file's identity then, so that only files that changed are read again.
constexpr const char* kSchema2 = R"sql(
CREATE TABLE index_files (
    game INTEGER NOT NULL REFERENCES games(id),
    fastfile TEXT NOT NULL COLLATE NOCASE, -- the name in the fast-file folder, as on disk
    position INTEGER NOT NULL,             -- COMMON.FFL first, then the catalogue's order
    size INTEGER NOT NULL,                 -- the identity it had when it was read
    mtime_ns INTEGER NOT NULL,
    problem TEXT NOT NULL DEFAULT '',      -- why it could not be listed ("" when it was)
    PRIMARY KEY (game, fastfile)
);
CREATE TABLE index_sounds (
    game INTEGER NOT NULL REFERENCES games(id),
    fastfile TEXT NOT NULL COLLATE NOCASE,
    idx INTEGER NOT NULL,
    name TEXT NOT NULL,                    -- UTF-8
    path TEXT NOT NULL,                    -- UTF-8, "" in COMMON.FFL
    length INTEGER NOT NULL,
    format TEXT NOT NULL,                  -- "PCM 22,050 Hz 16-bit mono"
    verdict TEXT NOT NULL,                 -- why the game would not play it ("" when it does)
    sha TEXT NOT NULL,                     -- SHA-256 of its bytes ("" when they cannot be read)
    copies INTEGER NOT NULL DEFAULT 1,     -- the game's sounds of the same bytes, this one included
    folded TEXT NOT NULL,                  -- "path\name" folded to lower case, as searches look in it
    PRIMARY KEY (game, fastfile, idx)
);
CREATE INDEX index_sounds_by_sha ON index_sounds(game, sha);
)sql";

} // namespace

Statement::Statement(Database& db, std::string_view sql) : db_(db) {
    // Only the first statement in sql is compiled, and any tail is ignored. Bad SQL is reported as
    // a read error.
    if (sqlite3_prepare_v2(db.handle(), sql.data(), int(sql.size()), &stmt_, nullptr) != SQLITE_OK)
        throw db.error("read");
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(std::int64_t v) {
    // Parameters are numbered from 1 in call order: the pre-increment sends the first bind to ?1
    // and the next to ?2, until reset sets the counter back to 0.
    if (sqlite3_bind_int64(stmt_, ++bound_, v) != SQLITE_OK) throw db_.error("write");
    return *this;
}

Statement& Statement::bind(const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so v may be destroyed right after the call.
    // The explicit length keeps embedded NUL bytes.
    if (sqlite3_bind_text(stmt_, ++bound_, v.data(), int(v.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        throw db_.error("write");
    return *this;
}

Statement& Statement::bindNull() {
    if (sqlite3_bind_null(stmt_, ++bound_) != SQLITE_OK) throw db_.error("write");
    return *this;
}

bool Statement::next() {
    // Any result other than a row or the end throws, including a busy timeout that ran out.
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw db_.error("read");
}

void Statement::run() {
    // For statements run for their effect; any rows they return are stepped over and dropped.
    while (next()) {
    }
}

void Statement::reset() {
    // reset rewinds the statement and clear_bindings sets every parameter back to NULL, so a
    // reused statement starts again at ?1 with nothing left from the last run.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    bound_ = 0;
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::text(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // A NULL column gives a null pointer, read here as an empty string. The byte count is taken
    // after column_text, so it measures the UTF-8 text.
    return p ? std::string(p, std::size_t(sqlite3_column_bytes(stmt_, column))) : std::string();
}

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

Database::Database(const std::string& path, bool create) : path_(path) {
    // FULLMUTEX serializes use of the connection across threads. Without create, a missing file
    // fails to open instead of being made.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // The message is read before closing, because SQLite can hand back a handle even when
        // opening fails; the close releases that handle.
        const IoError e("open", path, db_ ? sqlite3_errmsg(db_) : "cannot open the database");
        sqlite3_close(db_);
        db_ = nullptr;
        throw e;
    }
    sqlite3_extended_result_codes(db_, 1);
    // Another Yowlpad writing the database makes this one wait, not fail.
    sqlite3_busy_timeout(db_, 30000);
    try {
        // WAL lets readers go on while one connection writes, and synchronous FULL syncs at each
        // commit.
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=FULL");
        exec("PRAGMA foreign_keys=ON");
        migrate();
    } catch (...) {
        // A throwing constructor never runs the destructor, so the handle must be closed here.
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

Database::~Database() { sqlite3_close(db_); }

void Database::exec(std::string_view sql) {
    const std::string text(sql);
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) throw error("write");
}

std::int64_t Database::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

IoError Database::error(const std::string& operation) const {
    return IoError(operation, path_, db_ ? sqlite3_errmsg(db_) : "no database");
}

void Database::migrate() {
    // The immediate transaction takes the write lock before the version is read, so two processes
    // opening a fresh file cannot both create the tables.
    Transaction t(*this);
    Statement version(*this, "PRAGMA user_version");
    version.next();
    const std::int64_t at = version.integer(0);
    version.reset();
    // A version above 2 is refused rather than written over. Otherwise version 0 runs both steps,
    // version 1 only the second, and version 2 neither.
    if (at > 2)
        throw IoError("open", path_, "written by a newer Yowlpad (database version " + std::to_string(at) + ")");
    if (at < 1) {
        exec(kSchema1);
        // Each step sets user_version after creating its tables, inside the one transaction, so a
        // failure rolls back the tables and the version together.
        exec("PRAGMA user_version=1");
    }
    if (at < 2) {
        exec(kSchema2);
        exec("PRAGMA user_version=2");
    }
    t.commit();
}

// BEGIN IMMEDIATE takes the write lock at once, waiting up to the busy timeout, rather than at the
// first write.
Database::Transaction::Transaction(Database& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

Database::Transaction::~Transaction() {
    // The rollback's result is ignored and exec is avoided here, since exec throws and a
    // destructor must not.
    if (!done_) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Database::Transaction::commit() {
    db_.exec("COMMIT");
    // done_ is set only after COMMIT succeeds; if COMMIT throws, the destructor still rolls back.
    done_ = true;
}

} // namespace yp::mods
