/*
 * Opens the game index shared by find and copies, after resolving the fast-file folder so that a
 * missing game is refused first.
 */
#include "cli/indexrun.hpp"

#include "cli/gamefolder.hpp"
#include "platform/quoting.hpp"

#include <iostream>

namespace yp::cli {

IndexRun::IndexRun(const std::string& gameDir) {
    const std::string dir = fastFileFolderOf(gameDir);
    library_ = std::make_unique<mods::Library>(mods::defaultFolder());
    // The index is built over the library, so library_ must outlive index_.
    index_ = std::make_unique<mods::GameIndex>(*library_, dir);
    const mods::IndexRefresh refreshed = index_->refresh();
    for (const std::string& problem : refreshed.problems)
        std::cerr << escapedText(problem) << " (its sounds are not in the index)\n";
}

} // namespace yp::cli
