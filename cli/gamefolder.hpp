#pragma once
// The game a command works on: the folder given with --game, else the one the main window would
// find (the override file, the registry store, Wine prefixes, Steam, the config file).
#include "app/discovery.hpp"

#include <string>

namespace yp::cli {

// Where the window looks for the override file: beside the program in a build tree; installed,
// in the user's data folder and then share/yowlpad.
std::string overrideFolder();

// The game as the window would find it (Source::None when it finds none). Throws IoError when an
// override or config file is there but cannot be read.
discovery::Discovery discoverGame();

// The game's fast-file folder: that of `gameDir` when one is given, else that of the game found.
// Throws Refused when `gameDir` holds no game or no game is found.
std::string fastFileFolderOf(const std::string& gameDir);

} // namespace yp::cli
