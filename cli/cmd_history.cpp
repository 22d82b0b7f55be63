// yowlpad-cli history [restore ID]: the restore points every change to the game's sounds
// leaves, and going back to one.
#include "cli/commands.hpp"
#include "cli/listing.hpp"
#include "cli/modsrun.hpp"
#include "mods/installed.hpp"
#include "mods/transaction.hpp"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <ctime>
#include <iostream>
#include <memory>

namespace yp::cli {
namespace {

// Lists the restore points kept for a game's sounds and, through the nested restore subcommand,
// goes back to one. Registration makes one shared HistoryArgs whose fields are bound to the
// options of both history and restore. After parsing, the history callback returns early when
// restore was given, so only one of runHistory and runRestore does the work. runHistory may prune
// the store first and then lists entries from the run's library. runRestore builds a plan through
// run.plan and hands it to writePlan, which prints or writes it.
struct HistoryArgs {
    ModsArgs mods;
    // -1 means --store-limit was not given. CLI::NonNegativeNumber keeps any given value at 0 or
    // more, so the sign alone tells runHistory whether to prune.
    std::int64_t storeLimitMb = -1;
    std::int64_t restore = 0;
    // This is kept apart from mods because restore has its own --game, --json and --dry-run
    // options, and they are bound here.
    ModsArgs restoreMods;
    // This is set during registration so that the history callback can ask got_subcommand whether
    // restore was chosen.
    CLI::App* restoreCommand = nullptr;
};

// Formats seconds since the epoch as an ISO 8601 UTC timestamp; for example, 0 gives
// 1970-01-01T00:00:00Z. That is 20 characters, which fits the 32-byte buffer with its terminator.
std::string isoTime(std::int64_t seconds) {
    const std::time_t t = std::time_t(seconds);
    std::tm utc{};
    // gmtime_r is the POSIX form that fills the local utc instead of a shared static struct.
    gmtime_r(&t, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buf;
}

int runHistory(const HistoryArgs& args) {
    try {
        if (args.storeLimitMb >= 0) {
            mods::Library library;
            // The limit is counted in megabytes of 1,000,000 bytes, so --store-limit 5 sets
            // 5,000,000 bytes. Pruning runs at once, and its count is reported before any listing.
            library.setStoreLimit(args.storeLimitMb * 1000000);
            const int dropped = mods::prune(library);
            std::cerr << "Yowlpad's store is kept to " << args.storeLimitMb << " MB; " << dropped
                      << (dropped == 1 ? " restore point" : " restore points") << " dropped\n";
        }
        ModsRun run(args.mods, false);
        // With no library the entry list is empty and the command still exits kExitOk, printing an
        // empty JSON array or nothing at all.
        const std::vector<mods::HistoryEntry> entries =
            run.library() ? mods::history(*run.library(), run.fastFileDir()) : std::vector<mods::HistoryEntry>{};
        if (args.mods.json) {
            nlohmann::ordered_json out = nlohmann::ordered_json::array();
            for (const mods::HistoryEntry& e : entries) {
                nlohmann::ordered_json sounds = nlohmann::ordered_json::array();
                for (const mods::SoundRef& s : e.sounds) sounds.push_back(soundJson(s));
                out.push_back({{"id", e.number}, {"time", isoTime(e.time)}, {"what", e.what}, {"sounds", std::move(sounds)}});
            }
            printJson(out);
        } else {
            for (const mods::HistoryEntry& e : entries) {
                std::string sounds;
                for (const mods::SoundRef& s : e.sounds)
                    sounds += (sounds.empty() ? "" : ", ") + textField(s.fastFile) + " " + std::to_string(s.index) + " " +
                              textField(s.name);
                std::cout << e.number << '\t' << isoTime(e.time) << '\t' << textField(e.what) << '\t' << sounds << '\n';
            }
        }
        return kExitOk;
    } catch (const Error& e) {
        return reportError(e);
    }
}

int runRestore(const HistoryArgs& args) {
    try {
        ModsRun run(args.restoreMods, true);
        const mods::Plan plan =
            run.plan([&](mods::Library& library) { return mods::planRestore(library, run.fastFileDir(), args.restore); });
        return writePlan(run, plan, args.restoreMods, "Back to restore point " + std::to_string(args.restore), "");
    } catch (const Error& e) {
        const int code = reportError(e);
        // Under --dry-run a refusal is the answer to the question that was asked, so it becomes
        // kExitNo and stays apart from real errors. Without --dry-run the refusal code is kept.
        return code == kExitRefused && args.restoreMods.dryRun ? kExitNo : code;
    }
}

const CommandRegistration registration([](CLI::App& app, int& exitCode) {
    auto args = std::make_shared<HistoryArgs>();
    CLI::App* cmd = app.add_subcommand(
        "history",
        "List the restore points of the game's sounds, or go back to one. Every pack install and remove, back to "
        "vanilla and restore leaves one, numbered from 1. One tab-separated line each: its number, time (UTC), what was done, and the "
        "sounds it changed. Only the sounds changed are kept, in Yowlpad's store beside the mods database, which is "
        "pruned to a size (1000 MB unless set with --store-limit) by dropping the oldest restore points, never what an "
        "installed pack needs to come off. " +
            exitCodes({{kExitOk, ""}, {kExitIoError, ""}}));
    cmd->group(kGroupPacks);
    cmd->add_option("--game", args->mods.game, "The game's folder (default: the game Yowlpad finds)")->type_name("DIR");
    cmd->add_flag("--json", args->mods.json, "Print the restore points as JSON");
    cmd->add_option("--store-limit", args->storeLimitMb, "Keep Yowlpad's store to this many megabytes from now on")
        ->check(CLI::NonNegativeNumber)->type_name("MB");
    CLI::App* restore = cmd->add_subcommand(
        "restore",
        "Go back to a restore point: every sound changed since is put back as it was right after it, and the packs "
        "installed then are the installed packs again. Itself a change with its own restore point. " +
            exitCodes({{kExitOk, "done; --dry-run: it would go through"},
                       {kExitNo, "--dry-run: it would be refused"},
                       {kExitRefused, "no such restore point kept, another writer"},
                       {kExitIoError, ""}}));
    args->restoreCommand = restore;
    restore->add_option("ID", args->restore, "The restore point's number, as history lists it")->required();
    restore->add_option("--game", args->restoreMods.game, "The game's folder (default: the game Yowlpad finds)")
        ->type_name("DIR");
    restore->add_flag("--dry-run", args->restoreMods.dryRun,
                      "Print what would be written and write nothing; exit 1 when it would be refused");
    restore->add_flag("--json", args->restoreMods.json, "Print what is written as JSON");
    restore->callback([args, &exitCode] { exitCode = runRestore(*args); });
    // Allows zero or one subcommand, so plain history lists the restore points and history restore
    // ID goes back to one.
    cmd->require_subcommand(0, 1);
    cmd->callback([args, cmd, &exitCode] {
        if (cmd->got_subcommand(args->restoreCommand)) return;
        exitCode = runHistory(*args);
    });
});

} // namespace
} // namespace yp::cli
