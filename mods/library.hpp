#pragma once
// The user's mods: the database and the content store, side by side in the user's data folder
// ($XDG_DATA_HOME/yowlpad, else ~/.local/share/yowlpad), and the game folders they speak of.
// Nothing of it lives in a game's folder.
#include "mods/database.hpp"
#include "mods/store.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace yp::mods {

inline constexpr const char* kDatabaseName = "mods.sqlite";
inline constexpr const char* kStoreFolder = "store";
inline constexpr const char* kWorkFolder = "work";
// The store is pruned to this many bytes unless the user sets another size.
inline constexpr std::int64_t kDefaultStoreLimit = 1000000000;

// $XDG_DATA_HOME/yowlpad, else $HOME/.local/share/yowlpad.
std::string defaultFolder();

// A fast-file folder as the database knows it: absolute, with every link resolved, so the same
// game reached by two paths is one game. Throws IoError when it is not there.
std::string gameKey(const std::string& fastFileDir);

class Library {
public:
    // Opens the mods kept in `folder`, making the folder, the database and the store when they
    // are not there yet. Throws IoError.
    explicit Library(const std::string& folder = defaultFolder());
    // The same, only when a database is already there: reading commands never make one.
    static std::optional<Library> ifPresent(const std::string& folder = defaultFolder());

    const std::string& folder() const { return folder_; }
    Database& db() { return *db_; }
    Store& store() { return store_; }
    // A private folder for the unpacked copies of archives and converted sounds.
    std::string workFolder() const;

    // The game's row, made when `create`; nothing when it is not known and not to be made.
    std::optional<std::int64_t> game(const std::string& fastFileDir, bool create);
    // The game folder of a game's row.
    std::string gameFolder(std::int64_t game);

    std::int64_t storeLimit();
    void setStoreLimit(std::int64_t bytes);

    Library(Library&&) = default;

private:
    Library(const std::string& folder, bool create);

    std::string folder_;
    std::unique_ptr<Database> db_;
    Store store_;
};

} // namespace yp::mods
