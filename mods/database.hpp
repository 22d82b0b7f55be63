#pragma once
// The user's mods database (SQLite, one file beside the content store): per game folder, the
// packs installed in order and the sounds each one brought and replaced, each sound's recorded
// original, the restore points with the sounds they changed, and the journal of a change to
// several fast files that is being put in place.
//
// A thin layer over SQLite: statements with bound values, transactions that roll back unless
// committed, and every failure an IoError naming the database. Written with full synchronous
// commits in WAL mode, so a transaction that returned is on the disk.
#include "platform/files.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace yp::mods {

class Database;

class Statement {
public:
    Statement(Database& db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds in order from the first parameter; returns *this so binds chain.
    Statement& bind(std::int64_t v);
    Statement& bind(const std::string& v);
    Statement& bind(const char* v) { return bind(std::string(v)); }
    Statement& bindNull();
    Statement& bind(const std::optional<std::int64_t>& v) { return v ? bind(*v) : bindNull(); }

    // Steps once: true while a row is there to read.
    bool next();
    // Runs it to the end (for statements that give no rows).
    void run();
    void reset();

    std::int64_t integer(int column) const;
    std::string text(int column) const;
    bool isNull(int column) const;

private:
    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
    int bound_ = 0;
};

class Database {
public:
    // Opens (creating when `create`) the database at `path` and brings its tables up to date.
    // Throws IoError.
    Database(const std::string& path, bool create = true);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& path() const { return path_; }
    void exec(std::string_view sql);
    std::int64_t lastInsertId() const;
    // The database's error as an IoError of `operation`.
    IoError error(const std::string& operation) const;

    // BEGIN IMMEDIATE, rolled back when it goes without commit(): a reader never sees half a
    // change, and two writers take turns.
    class Transaction {
    public:
        explicit Transaction(Database& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

    private:
        Database& db_;
        bool done_ = false;
    };

    sqlite3* handle() { return db_; }

private:
    void migrate();

    std::string path_;
    sqlite3* db_ = nullptr;
};

} // namespace yp::mods
