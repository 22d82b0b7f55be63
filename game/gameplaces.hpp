#pragma once
// Where Linux players keep the game: installed under Wine (the game's registry key in a
// prefix's system.reg, its Windows path mapped through the prefix's drive links) or by Steam
// (a library's appmanifest_3730.acf naming the folder under steamapps/common). Window-free;
// the home folder and the environment come in as values, so nothing here reads the process's.

#include <optional>
#include <string>
#include <vector>

namespace yp::gameplaces {

// What the search depends on: the user's home folder ("" searches no home place) and
// $WINEPREFIX ("" when unset).
struct Environment {
    std::string home;
    std::string winePrefix;
    // $HOME and $WINEPREFIX of this process.
    static Environment fromProcess();
};

// Steam's number for Aliens versus Predator Classic 2000.
inline constexpr const char* kSteamAppId = "3730";

// Registry: the program's own store, which the window offers among the places found.
enum class Kind { Registry, Wine, Steam };

struct Place {
    Kind kind = Kind::Wine;
    std::string gameDir;  // a folder that holds the game, without a trailing '/'
    std::string origin;   // the Wine prefix or the Steam library it was found through; "" for the store
};

// A folder counts as the game when it holds the fast-file folder or the game's program (either
// in any case): a Steam copy may not ship avp.exe under that name, and a registry entry left
// behind by an uninstalled game points at a folder holding neither.
bool holdsGame(const std::string& folder);

// The Wine prefixes to look in, in order: $WINEPREFIX, ~/.wine, every Proton prefix
// (steamapps/compatdata/*/pfx of every Steam library), then the launchers' prefixes:
// ~/Games/* (Lutris), ~/Games/Heroic/Prefixes/default/* (Heroic), ~/.local/share/bottles/bottles/*
// (Bottles) and ~/.PlayOnLinux/wineprefix/* (PlayOnLinux). Only folders holding a system.reg;
// one folder reached by two names is listed once.
std::vector<std::string> winePrefixes(const Environment& env);

// Steam's folders: ~/.local/share/Steam, ~/.steam/steam and the Flatpak Steam's
// ~/.var/app/com.valvesoftware.Steam/.local/share/Steam; each that exists, once.
std::vector<std::string> steamRoots(const Environment& env);
// Every Steam library: each Steam folder itself and the libraries its libraryfolders.vdf
// lists; each that exists, once.
std::vector<std::string> steamLibraries(const Environment& env);

// A Windows path ("C:\Games\AVP") as a path in the prefix: the drive through the prefix's
// dosdevices link (the drive letter in any case; C: falls back to drive_c), every name below
// it found without regard to case. Nothing when any part of it is not there.
std::optional<std::string> linuxPathIn(const std::string& prefix, const std::string& windowsPath);

// The game folder the prefix's registry names: the game's key under Software, then under
// Software\Wow6432Node (where a 64-bit prefix keeps a 32-bit program's key), its first-listed
// value read as the program reads its own store. Nothing for a missing or damaged system.reg.
std::optional<Place> fromWinePrefix(const std::string& prefix);
// The game installed in a Steam library; nothing for a missing or damaged manifest.
std::optional<Place> fromSteamLibrary(const std::string& library);

// Every place that holds the game, Wine prefixes first (in the order above), then Steam
// libraries; each game folder once.
std::vector<Place> findAll(const Environment& env);

} // namespace yp::gameplaces
