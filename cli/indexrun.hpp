#pragma once
// What find and copies share: the game's index in the user's mods database, brought up to date
// with the fast files before it is asked (only the files that changed are read again).
#include "mods/gameindex.hpp"
#include "mods/library.hpp"

#include <memory>
#include <string>

namespace yp::cli {

class IndexRun {
public:
    // Finds the game (`gameDir`, else the game found), opens the user's mods database (made
    // when there is none: the index is kept there) and refreshes the index, telling on stderr
    // each fast file that could not be read. Throws Refused (no game) and IoError.
    explicit IndexRun(const std::string& gameDir);

    mods::GameIndex& index() { return *index_; }

private:
    std::unique_ptr<mods::Library> library_;
    std::unique_ptr<mods::GameIndex> index_;
};

} // namespace yp::cli
