/*
 * Finds and opens the folder where Yowlpad keeps its database and store, and maps each game's
 * fast-file folder to a row id. The one-argument constructor creates the folder and store folder
 * before opening the database; ifPresent opens only when the database file already exists, and
 * passes create as false. Games are keyed by the canonical path of their fast-file folder, so two
 * spellings of one folder share a row.
 */
#include "mods/library.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace yp::mods {

std::string defaultFolder() {
    // XDG_DATA_HOME counts only when absolute; otherwise HOME/.local/share is used, or
    // ./.local/share when HOME is unset or empty.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') return files::join(data, "yowlpad");
    const char* home = std::getenv("HOME");
    return files::join(files::join(home && *home ? home : ".", ".local/share"), "yowlpad");
}

std::string gameKey(const std::string& fastFileDir) {
    std::error_code ec;
    // An empty path means the current folder; a folder that does not exist makes canonical fail,
    // which becomes IoError.
    const auto canonical = std::filesystem::canonical(fastFileDir.empty() ? "." : fastFileDir, ec);
    if (ec) throw IoError("open folder", fastFileDir, ec.message());
    return canonical.string();
}

Library::Library(const std::string& folder) : Library(folder, true) {}

Library::Library(const std::string& folder, bool create)
    : folder_(folder), store_(files::join(folder, kStoreFolder)) {
    if (create) {
        std::error_code ec;
        for (const std::string& dir : {folder, store_.folder()}) {
            std::filesystem::create_directories(dir, ec);
            // The isDirectory check catches a path that exists as something other than a folder
            // even when ec stays clear.
            if (ec || !files::isDirectory(dir)) throw IoError("create", dir, ec ? ec.message() : "Not a directory");
        }
    }
    db_ = std::make_unique<Database>(files::join(folder, kDatabaseName), create);
}

std::optional<Library> Library::ifPresent(const std::string& folder) {
    if (!files::isRegularFile(files::join(folder, kDatabaseName))) return std::nullopt;
    return Library(folder, false);
}

std::string Library::workFolder() const { return files::join(folder_, kWorkFolder); }

std::optional<std::int64_t> Library::game(const std::string& fastFileDir, bool create) {
    const std::string key = gameKey(fastFileDir);
    Statement find(*db_, "SELECT id FROM games WHERE folder = ?");
    if (find.bind(key).next()) return find.integer(0);
    if (!create) return std::nullopt;
    Statement add(*db_, "INSERT INTO games(folder) VALUES (?)");
    add.bind(key).run();
    return db_->lastInsertId();
}

std::string Library::gameFolder(std::int64_t game) {
    Statement find(*db_, "SELECT folder FROM games WHERE id = ?");
    // An unknown id gives an empty string.
    if (!find.bind(game).next()) return {};
    return find.text(0);
}

std::int64_t Library::storeLimit() {
    Statement get(*db_, "SELECT value FROM settings WHERE key = 'store_limit'");
    if (!get.next()) return kDefaultStoreLimit;
    try {
        // stoll reads a leading number, so "12abc" gives 12; a missing or non-numeric value gives
        // kDefaultStoreLimit.
        return std::stoll(get.text(0));
    } catch (const std::exception&) {
        return kDefaultStoreLimit;
    }
}

void Library::setStoreLimit(std::int64_t bytes) {
    // The upsert keeps a single store_limit row, replacing its value.
    Statement set(*db_, "INSERT INTO settings(key, value) VALUES ('store_limit', ?) "
                        "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    set.bind(std::to_string(bytes)).run();
}

} // namespace yp::mods
