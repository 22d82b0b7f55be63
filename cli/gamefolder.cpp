/*
 * Finds the game and its fast-file folder for the commands. overrideFolder gives the folder in
 * which discovery looks for the override file. foundGame runs the discovery with the registry
 * store, the config file and the process environment. fastFileArgument and its CLI11 wrapper
 * inTheGame turn a bare fast-file name into a path in the found game's folder. fastFileFolderOf
 * takes the folder from --game when it is given and from the found game otherwise, and refuses
 * when neither yields a folder.
 */
#include "cli/gamefolder.hpp"

#include "game/places.hpp"
#include "platform/files.hpp"
#include "platform/registry.hpp"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <system_error>

namespace yp::cli {

namespace {

std::string overrideFolder() {
    std::error_code ec;
    // /proc/self/exe resolves to the running program's real path on Linux; when it cannot be
    // resolved, the current folder "./" stands in.
    const auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec) return "./";
    return decidePlaces(exe.string()).folderWith(discovery::kOverrideFile);
}

} // namespace

std::optional<discovery::Discovery> foundGame() {
    FileRegistry registry(defaultRegistryPath());
    discovery::Discovery found = discovery::discover(overrideFolder(), registry, discovery::configFilePath(),
                                                     gameplaces::Environment::fromProcess());
    // Source::None means discovery found no game, so callers see an empty optional rather than a
    // Discovery to check.
    if (found.source == discovery::Source::None) return std::nullopt;
    return found;
}

std::string fastFileArgument(const std::string& given) {
    // A path that exists locally wins, and any '/' marks a path rather than a name. So
    // "ff/Colony.ffl" stays as given, while a missing "Colony.ffl" is looked up in the game's
    // folder.
    if (given.empty() || given.find('/') != std::string::npos || files::exists(given)) return given;
    try {
        const std::optional<discovery::Discovery> game = foundGame();
        if (!game) return given;
        if (const auto found = files::findCaseInsensitive(game->fastFileFolder, given)) return *found;
    } catch (const Error&) {
        // No game to look in: the name stands as given, and the command says what is missing.
    }
    return given;
}

std::string fastFileFolderOf(const std::string& gameDir) {
    if (!gameDir.empty()) {
        if (!files::isDirectory(gameDir)) throw Refused(gameDir + " is not a folder: --game names the game's folder.");
        std::string dir = gameDir;
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        const std::string folder = discovery::fastFileFolderOf(dir);
        if (!files::isDirectory(folder))
            throw Refused(gameDir + " holds no fast-file folder (" + discovery::kFastFileFolder +
                          "): --game names the game's folder.");
        return folder;
    }
    const std::optional<discovery::Discovery> found = foundGame();
    if (!found) throw Refused(std::string(discovery::kNothingFound) + " Name the game's folder with --game DIR.");
    if (!files::isDirectory(found->fastFileFolder))
        throw Refused("The game found at " + found->directory + " has no fast-file folder (" + found->fastFileFolder + ").");
    return found->fastFileFolder;
}

CLI::Validator inTheGame() {
    return CLI::Validator(
        [](std::string& value) {
            // The value is rewritten in place to the resolved path, and an empty string tells
            // CLI11 that the check passed.
            value = fastFileArgument(value);
            return std::string();
        },
        "", "in the game's fast-file folder");
}

} // namespace yp::cli
