/*
 * Decides where files are read and written, from the executable's path and an environment lookup.
 * decidePlaces picks one of two layouts. In a build tree, every folder is the executable's own.
 * When installed, writes go to per-user XDG folders, and reads try the user's data folder before
 * <prefix>/share/yowlpad. folderWith, find and currentSkinFolders then walk readFolders in order,
 * so that order is the lookup priority.
 */
#include "game/places.hpp"

#include "platform/files.hpp"

#include <algorithm>
#include <cstdlib>

namespace yp {

namespace {

// An XDG base folder: the variable when it holds an absolute path (the XDG rules ignore a
// relative one), else the default below the home folder.
std::string xdgFolder(const EnvironmentLookup& env, const char* variable, const char* homeDefault) {
    if (auto value = env(variable); value && !value->empty() && value->front() == '/') return *value;
    const auto home = env("HOME");
    return files::join(home && !home->empty() ? *home : std::string("/"), homeDefault);
}

// Files the build stages beside the executable; any of them there means a build tree.
bool stagedBeside(const std::string& folder) {
    for (const char* name : {"skins", "snd", "yowlpad.html"})
        if (files::findCaseInsensitive(folder, name)) return true;
    return false;
}

} // namespace

std::string Places::folderWith(const std::string& name) const {
    for (const std::string& folder : readFolders)
        if (files::findCaseInsensitive(folder, name)) return folder;
    // A default-constructed Places has no read folders, and then programFolder is the fallback.
    return readFolders.empty() ? programFolder : readFolders.front();
}

std::string Places::find(const std::string& name) const {
    const std::string folder = folderWith(name);
    if (auto found = files::findCaseInsensitive(folder, name)) return *found;
    // When the file is found nowhere, the name is used as given under the fallback folder; that
    // folder's trailing separator makes plain appending give a valid path.
    return folder + name;
}

std::vector<std::string> Places::currentSkinFolders() const {
    std::vector<std::string> folders{configFolder};
    for (const std::string& folder : readFolders)
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    return folders;
}

Places decidePlaces(const std::string& executable, const EnvironmentLookup& env) {
    Places places;
    const std::string binFolder = files::parentDir(executable);
    places.programFolder = files::withTrailingSeparator(binFolder);
    const std::string prefix = files::parentDir(binFolder);
    const std::string shared = files::join(files::join(prefix, "share"), "yowlpad");
    // All three tests must hold, so a build output sitting in a folder named bin, with staged
    // files beside it, still counts as a build tree.
    places.installed = files::fileName(binFolder) == "bin" && files::isDirectory(shared) && !stagedBeside(binFolder);
    if (!places.installed) {
        places.dataFolder = places.configFolder = places.programFolder;
        places.readFolders = {places.programFolder};
        return places;
    }
    const auto ours = [&](const char* variable, const char* homeDefault) {
        return files::withTrailingSeparator(files::join(xdgFolder(env, variable, homeDefault), "yowlpad"));
    };
    places.dataFolder = ours("XDG_DATA_HOME", ".local/share");
    places.configFolder = ours("XDG_CONFIG_HOME", ".config");
    places.readFolders = {places.dataFolder, files::withTrailingSeparator(shared)};
    return places;
}

Places decidePlaces(const std::string& executable) {
    return decidePlaces(executable, [](const char* name) -> std::optional<std::string> {
        if (const char* value = std::getenv(name)) return std::string(value);
        return std::nullopt;
    });
}

} // namespace yp
