// yowlpad-cli find PATTERN: every sound of the whole game whose name or internal path holds a
// text, from the game index, with the number of places its bytes live in.
#include "cli/commands.hpp"
#include "cli/indexrun.hpp"
#include "cli/listing.hpp"
#include "platform/quoting.hpp"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>

namespace yp::cli {
namespace {

// Searches the game-wide sound index for sounds that match a pattern, and prints them as
// tab-separated lines or as a JSON array. The registration lambda makes one shared FindArgs that
// CLI11 fills while it parses. The subcommand's callback passes that FindArgs to runFind. runFind
// opens an IndexRun on the chosen game, asks its index for matches and turns the number of matches
// into the exit code. An Error thrown anywhere in that run becomes whatever exit code reportError
// returns.
struct FindArgs {
    std::string pattern;
    std::string game;
    bool json = false;
};

// ordered_json keeps keys in insertion order, so every object lists fastfile, index, name, path,
// length, format, verdict, sha256 and copies in that order. The text output carries only six of
// these fields, and format, verdict and sha256 appear only here.
nlohmann::ordered_json soundJson(const mods::IndexedSound& s) {
    return {{"fastfile", s.fastFile}, {"index", s.index},     {"name", s.name},       {"path", s.path},
            {"length", s.length},     {"format", s.format},   {"verdict", s.verdict}, {"sha256", s.sha},
            {"copies", s.copies}};
}

int runFind(const FindArgs& args) {
    try {
        IndexRun run(args.game);
        // The matching itself is left wholly to the index's find; this function only formats what
        // comes back.
        const std::vector<mods::IndexedSound> found = run.index().find(args.pattern);
        if (args.json) {
            nlohmann::ordered_json out = nlohmann::ordered_json::array();
            for (const mods::IndexedSound& s : found) out.push_back(soundJson(s));
            printJson(out);
        } else {
            for (const mods::IndexedSound& s : found)
                std::cout << escapedText(s.fastFile) << '\t' << s.index << '\t' << escapedText(s.name) << '\t'
                          << escapedText(s.path) << '\t' << s.length << '\t' << s.copies << '\n';
            // Flushing stdout before the stderr message below keeps the listing ahead of that
            // message when both streams go to one terminal.
            std::cout.flush();
        }
        // No match is not an error. The output is still printed (an empty array with --json), the
        // explanation goes to stderr, and the exit code is kExitNo, so a script can tell no match
        // apart from a failure.
        if (found.empty()) std::cerr << "No sound of the game's fast files is named like \"" << quotedText(args.pattern) << "\".\n";
        return found.empty() ? kExitNo : kExitOk;
    } catch (const Error& e) {
        return reportError(e);
    }
}

const CommandRegistration registration([](CLI::App& app, int& exitCode) {
    // The arguments live in a shared_ptr that the callback captures, because this lambda returns
    // long before CLI11 parses and runs the callback. The option bindings below point into this
    // same object.
    auto args = std::make_shared<FindArgs>();
    CLI::App* cmd = app.add_subcommand(
        "find",
        "Find sounds across the whole game: every sound of COMMON.FFL and of each sound fast file the catalogue "
        "names whose name, internal path or whole internal name (path\\name) holds PATTERN, in any case. One "
        "tab-separated line each: fast file, index, name, internal path, length, and in how many places of the game "
        "the same sound lives (1 when it is the only one). The game's sounds are kept in an index in the user's mods "
        "database ($XDG_DATA_HOME/yowlpad); only the fast files that changed since are read again. " +
            exitCodes({{kExitOk, "some sound matches"},
                       {kExitNo, "no sound matches"},
                       {kExitRefused, "no game"},
                       {kExitIoError, "the catalogue or the database cannot be read"}}));
    cmd->group(kGroupGame);
    cmd->add_option("PATTERN", args->pattern, "A part of the sound's name or internal path, e.g. scream or Env\\Colony")
        ->required();
    cmd->add_option("--game", args->game, "The game's folder (default: the game Yowlpad finds, as yowlpad-cli game shows it)")
        ->type_name("DIR");
    cmd->add_flag("--json", args->json, "Print the sounds as JSON, with each one's format, verdict and SHA-256");
    cmd->callback([args, &exitCode] { exitCode = runFind(*args); });
});

} // namespace
} // namespace yp::cli
