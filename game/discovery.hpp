#pragma once
// Where the game is installed. The game directory comes from, in this order: the override file
// "avp.ovr" beside the program, the game's own registry key (in the program's store, else in a
// Wine prefix, else a Steam install), or the config file the directory dialog wrote on an
// earlier run. Everything the program edits lives in its "fastfile" folder.
// Window-free: the main window runs these rules and shows their messages.

#include "game/gameplaces.hpp"
#include "platform/files.hpp"
#include "platform/registry.hpp"

#include <optional>
#include <string>
#include <vector>

namespace yp {

namespace discovery {

// The override file, written by hand beside the program: its first line is the game
// directory without a trailing separator.
inline constexpr const char* kOverrideFile = "avp.ovr";
// The game's key under HKEY_LOCAL_MACHINE; its first-listed value is the install folder.
inline constexpr const char* kGameKey = "Software\\Fox Interactive\\Aliens versus Predator";
// Where a 64-bit Windows (or Wine prefix) keeps the key of the game, a 32-bit program.
inline constexpr const char* kWow64GameKey = "Software\\Wow6432Node\\Fox Interactive\\Aliens versus Predator";
// The only file the directory dialog lists: the folder that holds it is the game directory.
inline constexpr const char* kGameExe = "avp.exe";

inline constexpr const char* kOverrideLoaded = "Path Override Found..Loaded";
inline constexpr const char* kRegistryMissing = "Avp Path Registry Entry Not Found!!!!!";
inline constexpr const char* kNothingFound = "Reg entry AND Config File Not Found!!";
inline constexpr const char* kMustSpecify = "You MUST Specify AVP location";
inline constexpr const char* kQuitting = "No AVP Dir Specified..Quitting!!";

// Where the game directory was found. Wine and Steam stand in for the game's registry key on a
// machine where the game was installed under Wine or by Steam rather than beside this program.
enum class Source { Override, Registry, Wine, Steam, ConfigFile, None };

// "override", "registry", "wine", "steam", "config"; "" for None.
const char* sourceName(Source source);

struct Discovery {
    Source source = Source::None;
    std::string origin;          // the Wine prefix or Steam library the game was found through
    std::string directory;       // as read: no trailing '/' from the override file or the
                                 // registry, a trailing '/' from the config file
    std::string fastFileFolder;  // the directory's "fastfile" folder
    bool registryMissing = false;  // neither the store, nor a Wine prefix, nor Steam had the game
};

// The override file of a program folder (given with its trailing '/').
std::string overrideFilePath(const std::string& programFolder);
// The config file: $XDG_CONFIG_HOME/yowlpad/avp.ovr, else ~/.config/yowlpad/avp.ovr.
std::string configFilePath();

// The first line of a file, without its line end (CR LF or LF; a lone CR ends it too).
// Nothing when there is no regular file at `path`; a file that cannot be read throws IoError.
std::optional<std::string> readFirstLine(const std::string& path);

// The game directory held by the game's registry key: its first-listed value, which must be a
// non-empty string. Nothing when the key is missing, has no value, or its first value is of
// another type or empty: an install folder cannot be made of those, so the key counts as absent.
std::optional<std::string> registryGameDirectory(Registry& registry);
// The install folder a key's first value holds, by the same rule.
std::optional<std::string> installFolderOf(const std::optional<RegValue>& firstValue);

// The fast-file folder's name as the game spells it; on the disk it is found in any case.
inline constexpr const char* kFastFileFolder = "fastfile";

// The fast-file folder of a directory from the override file or the registry (no trailing
// separator: "/" and the folder's name are appended), and of one from the config file or the
// dialog (which ends in '/': the folder's name is appended). The folder's name is the one found
// on the disk without regard to case ("FASTFILE", "FastFile"), else "fastfile".
std::string fastFileFolderOf(const std::string& directoryWithoutSeparator);
std::string fastFileFolderOfSeparated(const std::string& directoryWithSeparator);

// Runs the sources in order: override file, store, Wine prefixes and Steam libraries (found
// from `env`), config file. A later source is not consulted once one has given the game
// directory. Throws IoError when the override or config file exists but cannot be read.
Discovery discover(const std::string& programFolder, Registry& registry, const std::string& configFile,
                   const gameplaces::Environment& env);

// A log line naming where a game found under Wine or Steam came from; "" for other sources.
std::string foundThroughLine(const Discovery& found);

// Every place that holds the game, for the user to choose from: the store's game directory
// first, then each place found under Wine and Steam; each folder once.
std::vector<gameplaces::Place> placesFound(Registry& registry, const gameplaces::Environment& env);

// `folder` with exactly one trailing '/'.
using files::withTrailingSeparator;

// The game's program in `folder`, found without regard to case; nothing when it is missing.
std::optional<std::string> findGameExe(const std::string& folder);

// Makes `directoryWithSeparator` the only line of the config file, replacing it atomically and
// creating its folder when needed. Throws IoError.
void writeConfigFile(const std::string& configFile, const std::string& directoryWithSeparator);
// Deletes the config file if it exists (returns whether it did). Throws IoError when it cannot.
bool deleteConfigFile(const std::string& configFile);

} // namespace discovery
} // namespace yp
