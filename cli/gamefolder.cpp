#include "cli/gamefolder.hpp"

#include "app/places.hpp"
#include "platform/files.hpp"
#include "platform/registry.hpp"

#include <filesystem>
#include <system_error>

namespace yp::cli {

std::string overrideFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec) return "./";
    return decidePlaces(exe.string()).folderWith(discovery::kOverrideFile);
}

discovery::Discovery discoverGame() {
    FileRegistry registry(defaultRegistryPath());
    return discovery::discover(overrideFolder(), registry, discovery::configFilePath(),
                               gameplaces::Environment::fromProcess());
}

std::string fastFileFolderOf(const std::string& gameDir) {
    std::string folder;
    if (!gameDir.empty()) {
        if (!files::isDirectory(gameDir)) throw Refused(gameDir + " is not a folder: --game names the game's folder.");
        folder = discovery::fastFileFolderOf(gameDir.size() > 1 && gameDir.back() == '/' ? gameDir.substr(0, gameDir.size() - 1)
                                                                                     : gameDir);
        if (!files::isDirectory(folder))
            throw Refused(gameDir + " holds no fast-file folder (" + discovery::kFastFileFolder +
                          "): --game names the game's folder.");
        return folder;
    }
    const discovery::Discovery found = discoverGame();
    if (found.source == discovery::Source::None)
        throw Refused(std::string(discovery::kNothingFound) + " Name the game's folder with --game DIR.");
    if (!files::isDirectory(found.fastFileFolder))
        throw Refused("The game found at " + found.directory + " has no fast-file folder (" + found.fastFileFolder + ").");
    return found.fastFileFolder;
}

} // namespace yp::cli
