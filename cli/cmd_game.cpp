// yowlpad-cli game [--json]: the game folder and fast-file folder the main window would use,
// and where they came from. Runs the window's own discovery: the override file where the window
// reads it (beside the programs in a build tree; installed, the user's data folder, then
// share/yowlpad), the registry store, Wine prefixes, Steam, the config file.
#include "cli/commands.hpp"
#include "cli/gamefolder.hpp"
#include "cli/listing.hpp"
#include "game/discovery.hpp"
#include "game/places.hpp"
#include "platform/files.hpp"
#include "platform/quoting.hpp"
#include "platform/registry.hpp"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

namespace yp::cli {
namespace {

// Where the window looks for the override file: beside the program in a build tree, in the
// user's data folder and then share/yowlpad when installed.
int runGame(bool json) {
    std::optional<discovery::Discovery> game;
    try {
        // A store that cannot be read names no game, and the search goes on; but the user is
        // told why, as the main window's box does ("error opening created yowlpad key").
        try {
            FileRegistry(defaultRegistryPath()).openKey(discovery::kGameKey);
        } catch (const Error& e) {
            std::cerr << e.what() << '\n';
        }
        game = foundGame();
    } catch (const Error& e) {
        return reportError(e);
    }
    const bool known = game.has_value();
    const discovery::Discovery found = game.value_or(discovery::Discovery{});
    if (json) {
        const auto textOrNull = [known](const std::string& s) {
            return known ? nlohmann::ordered_json(s) : nlohmann::ordered_json();
        };
        nlohmann::ordered_json out = {
            {"game_dir", textOrNull(found.directory)},
            {"fastfile_dir", textOrNull(found.fastFileFolder)},
            {"source", known ? nlohmann::ordered_json(discovery::sourceName(found.source)) : nlohmann::ordered_json()},
            {"origin", found.origin.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(found.origin)}};
        printJson(out);
    } else if (known) {
        // The folders may come from a registry file or Steam's lists, written by other programs.
        std::cout << "game_dir: " << escapedText(found.directory) << '\n'
                  << "fastfile_dir: " << escapedText(found.fastFileFolder) << '\n'
                  << "source: " << discovery::sourceName(found.source)
                  << (found.origin.empty() ? "" : " (" + escapedText(found.origin) + ")") << '\n';
    }
    if (!known) {
        std::cerr << discovery::kRegistryMissing << '\n' << discovery::kNothingFound << '\n';
        return kExitNo;
    }
    return kExitOk;
}

const CommandRegistration registration([](CLI::App& app, int& exitCode) {
    auto json = std::make_shared<bool>(false);
    CLI::App* cmd = app.add_subcommand(
        "game", "Show the game folder Yowlpad would use, and where it came from. The game folder, its fast-file "
                "folder and their source (override, registry, wine, steam, config) are found as the main window finds "
                "them. " +
                    exitCodes({{kExitOk, "the game was found"},
                               {kExitNo, "no game found; a registry store that cannot be read names none"}}));
    cmd->group(kGroupGame);
    cmd->add_flag("--json", *json, "Print {\"game_dir\", \"fastfile_dir\", \"source\", \"origin\"} as JSON");
    cmd->callback([json, &exitCode] { exitCode = runGame(*json); });
});

} // namespace
} // namespace yp::cli
