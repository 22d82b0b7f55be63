// yowlpad-cli vanilla: every fast file of the game back to the sounds it had before Yowlpad
// first wrote them, in one transaction; every installed pack comes off.
#include "cli/commands.hpp"
#include "cli/modsrun.hpp"
#include "mods/installed.hpp"

#include <CLI/CLI.hpp>

#include <memory>

namespace yp::cli {
namespace {

int runVanilla(const ModsArgs& args) {
    try {
        ModsRun run(args, true);
        const mods::Plan plan = run.plan([&](mods::Library& library) { return mods::planVanilla(library, run.fastFileDir()); });
        return writePlan(run, plan, args, "Back to vanilla", "");
    } catch (const Error& e) {
        // During a dry run a refusal means "the apply would be refused", which the table gives as
        // kExitNo.
        const int code = reportError(e);
        return code == kExitRefused && args.dryRun ? kExitNo : code;
    }
}

// This static object adds the subcommand to the registry before main runs.
const CommandRegistration registration([](CLI::App& app, int& exitCode) {
    auto args = std::make_shared<ModsArgs>();
    CLI::App* cmd = app.add_subcommand(
        "vanilla",
        "Put every fast file of the game back to its original sounds. They go back as they were before Yowlpad first "
        "wrote them, in one transaction, and every installed pack comes off. The <name>.bak backups are left as they are. Leaves a restore "
        "point. Prints one line per sound written, as pack install does. " +
            exitCodes({{kExitOk, "done, or nothing to do; --dry-run: it would go through"},
                       {kExitRefused, "another writer, a sound missing from Yowlpad's store"},
                       {kExitIoError, ""}}));
    cmd->group(kGroupPacks);
    cmd->add_option("--game", args->game, "The game's folder (default: the game Yowlpad finds)")->type_name("DIR");
    cmd->add_flag("--dry-run", args->dryRun, "Print what would be written and write nothing");
    cmd->add_flag("--json", args->json, "Print what is written as JSON");
    // The callback shares ownership of args, so the parsed options outlive the adder lambda.
    cmd->callback([args, &exitCode] { exitCode = runVanilla(*args); });
});

} // namespace
} // namespace yp::cli
