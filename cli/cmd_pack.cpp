// yowlpad-cli pack create|install|remove|list|conflicts: sound mods that stack and come off
// again. A pack is an archive (.zip, .7z, .rar) or a folder of WAVs with its pack.json; the
// installed packs of each game, the sounds they replaced and every restore point live in the
// user's mods database and store ($XDG_DATA_HOME/yowlpad), never in the game's folder.
#include "cli/commands.hpp"
#include "cli/listing.hpp"
#include "cli/modsrun.hpp"
#include "cli/preparing.hpp"
#include "mods/installed.hpp"
#include "mods/pack.hpp"
#include "mods/packcreate.hpp"
#include "platform/quoting.hpp"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>

namespace yp::cli {
namespace {

// Registers the pack command and its install, remove, list, conflicts and create subcommands, each
// with its own shared argument object and run function. Every run function opens a ModsRun for the
// chosen game. Install and remove build a Plan through run.plan and pass it to writePlan, which
// prints or writes it. List and conflicts only read the installed packs from the library's
// database, while create builds a pack from folders extract --all wrote. Each run function turns a
// thrown Error into reportError's exit code, and under --dry-run install and remove turn a refusal
// into kExitNo.
constexpr const char* kGameOption = "The game's folder (default: the game Yowlpad finds, as yowlpad-cli game shows it)";

// These three helpers keep --game, --json and --dry-run worded alike on every subcommand. Each
// binds into the ModsArgs of the subcommand it is given, so the same flag on two subcommands fills
// two separate objects.
void addGame(CLI::App* cmd, ModsArgs& args) { cmd->add_option("--game", args.game, kGameOption)->type_name("DIR"); }
void addJson(CLI::App* cmd, ModsArgs& args, const char* what) { cmd->add_flag("--json", args.json, what); }
void addDryRun(CLI::App* cmd, ModsArgs& args) {
    cmd->add_flag("--dry-run", args.dryRun,
                  "Print what would be written and write nothing; exit 1 when it would be refused, 0 when it would go "
                  "through");
}

// ---- install -------------------------------------------------------------------------------

struct InstallArgs {
    ModsArgs mods;
    std::string pack;
    // --force, --convert and --fastfile bind straight into these options. The prepare setting is
    // filled in only at run time, from the prepare field.
    mods::InstallOptions options;
    PrepareFlags prepare;
};

int runInstall(const InstallArgs& args) {
    try {
        ModsRun run(args.mods, true);
        // A copy is needed because args is const, and the prepare settings resolved from the flags
        // have to be stored in the options passed to planInstall.
        mods::InstallOptions options = args.options;
        options.prepare = args.prepare.resolved();
        // The pack is opened before planning, with the run's work folder, and the plan lambda
        // below uses it by reference.
        const mods::OpenedPack pack(args.pack, run.workFolder());
        const mods::Plan plan = run.plan([&](mods::Library& library) {
            return mods::planInstall(library, run.fastFileDir(), pack, options);
        });
        // The hint depends on the refusals. If any refusal contains "the pack expects", the hint
        // names both --force and --convert; any other refusals name only --convert; no refusals
        // give no hint.
        const std::string hint = plan.refusals.empty() ? ""
                                 : std::any_of(plan.refusals.begin(), plan.refusals.end(),
                                               [](const std::string& r) { return r.find("the pack expects") != std::string::npos; })
                                     ? "--force installs a pack made for other sounds, --convert converts sounds the "
                                       "game would not play"
                                     : "--convert converts them into sounds the game plays";
        // The first eight characters of the plan's description are dropped before "Installed " is
        // put in front, to form the message passed to writePlan.
        return writePlan(run, plan, args.mods, "Installed " + plan.op.what.substr(8), hint);
    } catch (const Error& e) {
        const int code = reportError(e);
        // As with history restore, a refusal under --dry-run is the expected answer, so it becomes
        // kExitNo; without --dry-run the refusal code stands.
        return code == kExitRefused && args.mods.dryRun ? kExitNo : code;
    }
}

// ---- remove --------------------------------------------------------------------------------

struct RemoveArgs {
    ModsArgs mods;
    std::string name;
};

// Works like runInstall without a pack to open: planRemove looks the pack up by name, and a
// missing name is reported through the Error path.
int runRemove(const RemoveArgs& args) {
    try {
        ModsRun run(args.mods, true);
        const mods::Plan plan =
            run.plan([&](mods::Library& library) { return mods::planRemove(library, run.fastFileDir(), args.name); });
        // Here seven characters of the description are dropped before "Removed " is put in front.
        return writePlan(run, plan, args.mods, "Removed " + plan.op.what.substr(7), "");
    } catch (const Error& e) {
        const int code = reportError(e);
        return code == kExitRefused && args.mods.dryRun ? kExitNo : code;
    }
}

// ---- list ----------------------------------------------------------------------------------

int runList(const ModsArgs& args) {
    try {
        ModsRun run(args, false);
        std::vector<mods::InstalledPack> packs;
        // The library's database is read only when run.game() names a game; otherwise packs stays
        // empty and every loop below does nothing.
        if (const auto game = run.game()) packs = mods::installedPacks(run.library()->db(), *game);
        // The loops below read states[k] next to packs[k], so they rely on packStates returning
        // one state per pack, in the same order.
        const std::vector<mods::PackState> states = mods::packStates(run.fastFileDir(), packs);
        bool allInstalled = true;
        if (args.json) {
            nlohmann::ordered_json out = nlohmann::ordered_json::array();
            for (std::size_t k = 0; k < packs.size(); ++k) {
                const mods::InstalledPack& p = packs[k];
                nlohmann::ordered_json missing = nlohmann::ordered_json::object();
                // missing maps each fast file to a count and is written as a JSON object keyed by
                // fast-file name.
                for (const auto& [file, n] : states[k].missing) missing[file] = n;
                // Positions count from 1, lowest pack first, the same as in the text output.
                out.push_back({{"position", k + 1},
                               {"name", p.name},
                               {"version", p.version},
                               {"author", p.author},
                               {"description", p.description},
                               {"sounds", states[k].sounds},
                               {"conflicts", states[k].conflicts},
                               {"forced", p.forced},
                               {"installed_at", p.installedAt},
                               {"state", states[k].asRecorded() ? "installed" : "changed outside Yowlpad"},
                               {"missing", std::move(missing)},
                               {"messages", states[k].messages()}});
            }
            printJson(out);
        } else {
            for (std::size_t k = 0; k < packs.size(); ++k) {
                const mods::InstalledPack& p = packs[k];
                std::cout << k + 1 << '\t' << escapedText(p.name) << '\t' << escapedText(p.version) << '\t'
                          << escapedText(p.author) << '\t' << states[k].sounds << '\t' << states[k].conflicts << '\t'
                          << (states[k].asRecorded() ? "installed" : "changed outside Yowlpad") << '\n';
            }
            std::cout.flush();
        }
        // Messages for packs that are not as recorded go to stderr after the whole listing. Any
        // such pack makes the exit code kExitNo, and nothing is repaired here.
        for (const mods::PackState& s : states) {
            if (s.asRecorded()) continue;
            allInstalled = false;
            for (const std::string& m : s.messages()) std::cerr << m << '\n';
        }
        // The advice is printed once, however many packs have changed, and only when at least one
        // has.
        if (!allInstalled)
            std::cerr << "Nothing was changed. Installing the pack again (yowlpad-cli pack install FILE) puts its sounds "
                         "back; removing it takes off what is left of it.\n";
        return allInstalled ? kExitOk : kExitNo;
    } catch (const Error& e) {
        return reportError(e);
    }
}

// ---- conflicts -----------------------------------------------------------------------------

int runConflicts(const ModsArgs& args) {
    try {
        ModsRun run(args, false);
        std::vector<mods::InstalledPack> packs;
        if (const auto game = run.game()) packs = mods::installedPacks(run.library()->db(), *game);
        // Conflicts come from the list of installed packs; with no game the list is empty, so
        // there are none and the exit code is kExitOk.
        const std::vector<mods::Conflict> found = mods::conflicts(packs);
        if (args.json) {
            nlohmann::ordered_json out = nlohmann::ordered_json::array();
            for (const mods::Conflict& c : found) {
                nlohmann::ordered_json j = soundJson(c.sound);
                // Each conflict object starts from the sound's own fields and adds the winning
                // pack and the packs it wins over.
                j["winner"] = c.winner;
                j["losers"] = c.losers;
                out.push_back(std::move(j));
            }
            printJson(out);
        } else {
            for (const mods::Conflict& c : found) {
                std::string losers;
                // Losers are joined by a semicolon and a space; for example, two losers A and B
                // print as "A; B" in the last column.
                for (const std::string& l : c.losers) losers += (losers.empty() ? "" : "; ") + escapedText(l);
                std::cout << escapedText(c.sound.fastFile) << '\t' << c.sound.index << '\t' << escapedText(c.sound.name)
                          << '\t' << escapedText(c.winner) << '\t' << losers << '\n';
            }
        }
        // Finding conflicts is reported as kExitNo, not as an error, so a script can test for them
        // by exit code.
        return found.empty() ? kExitOk : kExitNo;
    } catch (const Error& e) {
        return reportError(e);
    }
}

// ---- create --------------------------------------------------------------------------------

struct CreateArgs {
    ModsArgs mods;
    mods::CreateRequest request;
};

int runCreate(const CreateArgs& args) {
    try {
        ModsRun run(args.mods, false);
        // createPack picks the sounds that differ and writes the zip; this function only reports
        // the manifest and unchanged count it returns.
        const mods::Created created = mods::createPack(run.library(), run.fastFileDir(), args.request);
        if (args.mods.json) {
            nlohmann::ordered_json sounds = nlohmann::ordered_json::array();
            for (const mods::PackSound& s : created.manifest.sounds)
                sounds.push_back({{"fastfile", s.fastFile}, {"index", s.index}, {"name", s.name}, {"path", s.path},
                                  {"original_sha256", s.originalSha}, {"sha256", s.sha}, {"file", s.file}});
            // The output path printed is exactly the one the user gave on the command line.
            printJson({{"output", args.request.output}, {"sounds", std::move(sounds)}, {"unchanged", created.unchanged}});
        } else {
            for (const mods::PackSound& s : created.manifest.sounds)
                std::cout << escapedText(s.fastFile) << '\t' << s.index << '\t' << escapedText(s.name) << '\t'
                          << escapedText(s.file) << '\n';
        }
        // The summary goes to stderr in both modes, so stdout holds only the per-sound lines or
        // the JSON. For example, 1 sound with 3 left out prints "... 1 sound of NAME VER (3
        // unchanged left out)".
        std::cerr << args.request.output << ": " << created.manifest.sounds.size()
                  << (created.manifest.sounds.size() == 1 ? " sound" : " sounds") << " of " << args.request.name << " "
                  << args.request.version << " (" << created.unchanged << " unchanged left out)\n";
        return kExitOk;
    } catch (const Error& e) {
        return reportError(e);
    }
}

const CommandRegistration registration([](CLI::App& app, int& exitCode) {
    CLI::App* pack = app.add_subcommand(
        "pack",
        "Install sound mods (packs) that stack and come off again, list them, and make them. A later pack wins a sound "
        "two packs change; removing a pack puts back what the pack below it, or the original, had there. Every install "
        "and remove is one transaction over the fast files it touches and leaves a restore point (yowlpad-cli history). "
        "The installed packs, the sounds they replaced and the restore points live in the user's data folder "
        "($XDG_DATA_HOME/yowlpad), never in the game's folder.");
    pack->group(kGroupPacks);
    // Exactly one subcommand is required, so plain pack, or pack with two subcommands, fails to
    // parse.
    pack->require_subcommand(1);

    // Each subcommand gets its own shared args object, captured by its callback, because parsing
    // and the callbacks happen after this registration lambda has returned.
    auto install = std::make_shared<InstallArgs>();
    CLI::App* cmd = pack->add_subcommand(
        "install",
        "Install a sound pack into the game. PACK is an archive (.zip, .7z, .rar) or a folder, with pack.json at its "
        "root or under one top folder; a folder extract --all wrote (or one without pack.json, with --fastfile) is a "
        "pack too. Every fast file it changes is written in one transaction. Refused, with nothing written, when a "
        "sound the pack was made for is not the one the game has (its recorded original, else the sound in the file), "
        "unless --force, and when a sound the game would not play is in it, unless --convert. Installing a pack that "
        "is installed already puts back its sounds changed from outside. Prints one tab-separated line per sound "
        "written: fast file, index, name, old length, new length, whose sound it becomes. " +
            exitCodes({{kExitOk, "installed; --dry-run: it would go through"},
                       {kExitNo, "--dry-run: it would be refused"},
                       {kExitRefused, "a pack made for other sounds without --force, a sound the game would not play "
                                      "without --convert, a hostile archive, another writer"},
                       {kExitIoError, ""}}));
    cmd->add_option("PACK", install->pack, "The pack: an archive or a folder")->required();
    addGame(cmd, install->mods);
    // With --force, a pack made for other sounds than the game's is installed instead of refused.
    cmd->add_flag("--force", install->options.force, "Install a pack made for other sounds than the game's");
    cmd->add_flag("--convert", install->options.convert,
                  "Convert a sound the game would not play into one it plays on the way (as apply --convert does)");
    // Used only for a folder of WAVs without pack.json, to say which fast file those WAVs belong
    // to.
    cmd->add_option("--fastfile", install->options.fastFile,
                    "For a folder of WAVs without pack.json: the fast file they are for");
    addPrepareFlags(*cmd, install->prepare, true);
    addDryRun(cmd, install->mods);
    addJson(cmd, install->mods, "Print what is written as JSON");
    cmd->callback([install, &exitCode] { exitCode = runInstall(*install); });

    auto remove = std::make_shared<RemoveArgs>();
    // cmd is reused for each subcommand. Each callback has already captured its own args object,
    // so reassigning cmd leaves the earlier subcommands as they were.
    cmd = pack->add_subcommand(
        "remove",
        "Take an installed pack off. Each sound it wins goes back to what the pack below it brings there, or to the "
        "sound's original; a sound a later pack wins stays that pack's, and a sound changed from outside since is left "
        "as it is. " +
            exitCodes({{kExitOk, "removed; --dry-run: it would go through"},
                       {kExitNo, "--dry-run: it would be refused"},
                       {kExitRefused, "no pack of that name, another writer"},
                       {kExitIoError, ""}}));
    cmd->add_option("NAME", remove->name, "The pack's name, as pack list shows it")->required();
    addGame(cmd, remove->mods);
    addDryRun(cmd, remove->mods);
    addJson(cmd, remove->mods, "Print what is written as JSON");
    cmd->callback([remove, &exitCode] { exitCode = runRemove(*remove); });

    // List and conflicts need nothing beyond --game and --json, so they bind a bare ModsArgs.
    auto list = std::make_shared<ModsArgs>();
    cmd = pack->add_subcommand(
        "list",
        "List the installed packs, lowest first: position, name, version, author, sounds, sounds another pack also "
        "changes, and whether it is installed as recorded. A fast file changed from outside Yowlpad (a launcher's "
        "verify, another tool) is said in plain words on stderr, per pack; nothing is changed. " +
            exitCodes({{kExitOk, "every pack is installed as recorded"},
                       {kExitNo, "some pack is no longer installed as recorded"},
                       {kExitIoError, ""}}));
    addGame(cmd, *list);
    addJson(cmd, *list, "Print the packs as JSON");
    cmd->callback([list, &exitCode] { exitCode = runList(*list); });

    auto conflicts = std::make_shared<ModsArgs>();
    cmd = pack->add_subcommand(
        "conflicts",
        "List the sounds two or more installed packs change: fast file, index, name, the pack that wins it (the later "
        "one) and the packs it wins over. " +
            exitCodes({{kExitOk, "no conflicts"}, {kExitNo, "some sound is changed by two packs"}, {kExitIoError, ""}}));
    addGame(cmd, *conflicts);
    addJson(cmd, *conflicts, "Print the conflicts as JSON");
    cmd->callback([conflicts, &exitCode] { exitCode = runConflicts(*conflicts); });

    auto create = std::make_shared<CreateArgs>();
    cmd = pack->add_subcommand(
        "create",
        "Make a sound pack (.zip) from folders extract --all wrote and that were then edited: only the sounds whose WAV "
        "differs from the game's fast file go in, with what they were made for, so that install can tell a pack made "
        "for other files. Prints one line per sound: fast file, index, name, its file in the pack. " +
            exitCodes({{kExitOk, "written"},
                       {kExitRefused, "a folder extract --all did not write, no sound that differs"},
                       {kExitIoError, ""}}));
    // The positional DIR is bound to request.folders, which names the folders the pack is made
    // from.
    cmd->add_option("DIR", create->request.folders, "Folders written by extract --all")->required();
    cmd->add_option("--name", create->request.name, "The pack's name")->required();
    // The version goes into the request and is printed in the summary line after the pack's name.
    cmd->add_option("--pack-version", create->request.version, "The pack's version")->required();
    cmd->add_option("--author", create->request.author, "Who made it");
    cmd->add_option("--description", create->request.description, "What it does");
    // -o and --output are two names for the same required option, the path of the zip to write.
    cmd->add_option("-o,--output", create->request.output, "The .zip to write")->required();
    addGame(cmd, create->mods);
    addJson(cmd, create->mods, "Print the pack's sounds as JSON");
    cmd->callback([create, &exitCode] { exitCode = runCreate(*create); });
});

} // namespace
} // namespace yp::cli
