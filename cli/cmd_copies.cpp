// yowlpad-cli copies: the sounds the game keeps in more than one place, grouped by their bytes,
// from the game index.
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

struct CopiesArgs {
    std::string game;
    bool json = false;
};

// Opens the game index for the folder in args.game and asks it for the groups of sounds stored in
// more than one place. It prints them as JSON or as tab-separated lines, keeping the order the
// index returns. The exit code answers "are there copies?": kExitOk when some group exists,
// kExitNo when none does. Any Error raised while opening or reading the index goes to reportError,
// which picks the exit code.
int runCopies(const CopiesArgs& args) {
    try {
        IndexRun run(args.game);
        const std::vector<mods::CopyGroup> groups = run.index().copies();
        if (args.json) {
            // The array is built and printed even when there are no groups, so --json always
            // writes a JSON array; an empty result prints [] and the exit code still says kExitNo.
            nlohmann::ordered_json out = nlohmann::ordered_json::array();
            for (const mods::CopyGroup& g : groups) {
                nlohmann::ordered_json sounds = nlohmann::ordered_json::array();
                for (const mods::IndexedSound& s : g.sounds)
                    sounds.push_back({{"fastfile", s.fastFile}, {"index", s.index}, {"name", s.name}, {"path", s.path}});
                // "copies" is the count of entries in the group, g.sounds.size(). For example, a
                // sound found in COMMON.FFL and in two levels' fast files gives 3.
                out.push_back({{"sha256", g.sha}, {"length", g.length}, {"copies", g.sounds.size()}, {"sounds", std::move(sounds)}});
            }
            printJson(out);
        } else {
            for (std::size_t k = 0; k < groups.size(); ++k) {
                // Writes the separator before every group except the first, so groups are split by
                // one blank line with no trailing blank line at the end.
                if (k) std::cout << '\n';
                const mods::CopyGroup& g = groups[k];
                // Writes the group's header line: hash, length and count. The tab-indented lines
                // below it each start with a tab, so a reader can tell a header from a copy by its
                // first character.
                std::cout << g.sha << '\t' << g.length << '\t' << g.sounds.size() << '\n';
                for (const mods::IndexedSound& s : g.sounds)
                    std::cout << '\t' << escapedText(s.fastFile) << '\t' << s.index << '\t' << escapedText(s.name) << '\t'
                              << escapedText(s.path) << '\n';
            }
            // Flushes stdout here so the listing is written out before the stderr note below when
            // both streams go to the same terminal.
            std::cout.flush();
        }
        // This goes to stderr in both modes, so the JSON on stdout stays only the array.
        if (groups.empty()) std::cerr << "No sound of the game's fast files lives in more than one place.\n";
        return groups.empty() ? kExitNo : kExitOk;
    } catch (const Error& e) {
        return reportError(e);
    }
}

// The arguments live in a shared_ptr that the callback captures, because the callback runs after
// parsing, long after this lambda has returned. The callback writes its result through the
// captured reference to exitCode.
const CommandRegistration registration([](CLI::App& app, int& exitCode) {
    auto args = std::make_shared<CopiesArgs>();
    CLI::App* cmd = app.add_subcommand(
        "copies",
        "List the sounds the game keeps in more than one place (the same bytes in COMMON.FFL and a level's fast file, "
        "or in several levels), most copies first. Per group, a line with the sound's SHA-256, its length and the "
        "number of copies, then one tab-indented line per copy: fast file, index, name, internal path; a blank line "
        "between groups. A pack entry with \"everywhere\" replaces every copy at once. " +
            exitCodes({{kExitOk, "some sound has copies"},
                       {kExitNo, "no sound has a copy"},
                       {kExitRefused, "no game"},
                       {kExitIoError, "the catalogue or the database cannot be read"}}));
    cmd->group(kGroupGame);
    cmd->add_option("--game", args->game, "The game's folder (default: the game Yowlpad finds, as yowlpad-cli game shows it)")
        ->type_name("DIR");
    cmd->add_flag("--json", args->json, "Print the groups as JSON");
    cmd->callback([args, &exitCode] { exitCode = runCopies(*args); });
});

} // namespace
} // namespace yp::cli
