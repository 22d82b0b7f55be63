#pragma once
// The game as yowlpad-cli finds it, the way the main window finds it (an override file beside
// the program, the registry store, Wine prefixes, Steam libraries), so that a command can name a
// fast file the way the player knows it: "Colony.ffl" rather than its full path.
#include "game/discovery.hpp"

#include <optional>
#include <string>

namespace CLI { class Validator; }

namespace yp::cli {

// The game found, or nothing. Throws what discovery throws (a registry store that cannot be read).
std::optional<discovery::Discovery> foundGame();

// A fast file named on the command line: as given when it is there (or names a folder part);
// otherwise, for a bare name, the file of that name (in any case) in the found game's fast-file
// folder, when there is one; otherwise as given, so the command says it is missing.
std::string fastFileArgument(const std::string& given);

// fastFileArgument as a CLI11 transform for a FILE argument.
CLI::Validator inTheGame();

// The fast-file folder of the game a command works on: that of `gameDir` when one is given
// (--game), else that of the game found. Throws Refused when `gameDir` holds no game or no game
// is found.
std::string fastFileFolderOf(const std::string& gameDir);

} // namespace yp::cli
