#pragma once
// Where the program keeps its files. Run from the build tree, every file it reads or writes sits
// beside the executable, as it always has. Installed (<prefix>/bin with <prefix>/share/yowlpad),
// its own folder may be read-only and shared by every user: what it writes goes to the user's
// XDG folders, and what it reads is looked up in the user's data folder first (a skin the user
// added), then in share/yowlpad (what the install shipped).
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace yp {

struct Places {
    bool installed = false;
    std::string programFolder;              // the executable's folder, trailing '/'
    std::string dataFolder;                 // where written skins go, trailing '/'
    std::string configFolder;               // where currentskin.cfg is written, trailing '/'
    std::vector<std::string> readFolders;   // data lookup order, each with a trailing '/'

    // The first read folder that holds `name` (matched without regard to case); the first read
    // folder when none does, so that a missing file is reported under the place it belongs.
    std::string folderWith(const std::string& name) const;
    // The path of `name` in folderWith(name), in the letter case found on disk.
    std::string find(const std::string& name) const;
    // Where currentskin.cfg is looked up: the config folder, then the read folders.
    std::vector<std::string> currentSkinFolders() const;
};

// Reads one environment variable; nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// Decides the places for the executable at `executable` (an absolute path).
Places decidePlaces(const std::string& executable, const EnvironmentLookup& env);

// The places of this process, from its real environment.
Places decidePlaces(const std::string& executable);

} // namespace yp
