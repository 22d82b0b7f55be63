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
    const auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec) return "./";
    return decidePlaces(exe.string()).folderWith(discovery::kOverrideFile);
}

} // namespace

std::optional<discovery::Discovery> foundGame() {
    FileRegistry registry(defaultRegistryPath());
    discovery::Discovery found = discovery::discover(overrideFolder(), registry, discovery::configFilePath(),
                                                     gameplaces::Environment::fromProcess());
    if (found.source == discovery::Source::None) return std::nullopt;
    return found;
}

std::string fastFileArgument(const std::string& given) {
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

CLI::Validator inTheGame() {
    return CLI::Validator(
        [](std::string& value) {
            value = fastFileArgument(value);
            return std::string();
        },
        "", "in the game's fast-file folder");
}

} // namespace yp::cli
