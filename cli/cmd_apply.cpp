// yowlpad-cli apply FILE DIR [--convert] [--dry-run] [--fastfile-dir DIR] [--yes]
// Puts a sound pack (a folder of WAVs, as `extract --all` writes one) into a fast file in one
// step: every sound whose WAV in the folder differs from the one in the file is replaced, with
// the one-time backup and one rebuilt file, as the main window's Apply Sound Pack does. The list
// of what will change goes to stdout first, the activity-log lines to stderr as `import` writes
// them.
#include "cli/commands.hpp"
#include "cli/gamefolder.hpp"
#include "cli/listing.hpp"
#include "cli/preparing.hpp"
#include "mods/record.hpp"
#include "platform/writing.hpp"
#include "sound/importer.hpp"
#include "sound/packapply.hpp"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

namespace yp::cli {
namespace {

struct ApplyArgs {
    std::string file;
    std::string dir;
    std::string fastFileDir;
    bool convert = false;
    bool dryRun = false;
    bool yes = false;
    PrepareFlags prepare;
};

// One line per sound: index, name, old and new length, and whether the game plays the new one.
void printPlan(const pack::ApplyPlan& plan) {
    for (const pack::PlannedChange& c : plan.changes)
        std::cout << c.index << '\t' << textField(c.name) << '\t' << c.oldLength << '\t' << c.newLength << '\t'
                  << (c.verdict.ready() ? std::string("game-ready") : c.verdict.text()) << '\n';
    std::cout.flush();
}

// A dry run writes nothing in any case: what would have been a refusal is its answer "no".
int refusal(const ApplyArgs& args) { return args.dryRun ? kExitNo : kExitRefused; }

int refuseUnready(const pack::ApplyPlan& plan, const ApplyArgs& args) {
    for (const pack::PlannedChange& c : plan.changes)
        if (!c.verdict.ready()) std::cerr << importer::notGameReadyMessage(c.wavPath, c.verdict) << '\n';
    std::cerr << "Nothing applied; --convert converts them into sounds the game plays.\n";
    return refusal(args);
}

int runApply(const ApplyArgs& args) {
    try {
        // Held from planning to writing, so a second writer waits rather than being refused for
        // a file changed under its plan.
        std::optional<files::FolderLock> lock;
        if (!args.dryRun) lock.emplace(files::parentDir(args.file));
        const pack::ApplyPlan plan = pack::planApply(args.file, args.dir);
        printPlan(plan);
        // Refused before the backup question is asked, and a dry run says so too: its exit code
        // tells a script whether the apply would go through.
        if (plan.anyUnready() && !args.convert) return refuseUnready(plan, args);
        if (args.dryRun) return kExitOk;
        if (plan.changes.empty()) {
            std::cerr << "Nothing to apply: every sound of " << args.dir << " is the same in " << args.file << '\n';
            return kExitOk;
        }

        pack::ApplyOptions options;
        options.shownName = importer::shownFastFileName(args.file);
        options.fastFileDir = backupFolder(args.file, args.fastFileDir);
        options.convert = args.convert;
        options.prepare = args.prepare.resolved();
        options.log = [](const std::string& line) { std::cerr << line << '\n'; };
        options.askProceed = [&](const std::string& question) { return answerProceed(question, args.yes); };

        std::vector<std::size_t> indices;
        for (const pack::PlannedChange& c : plan.changes) indices.push_back(c.index);
        const auto warn = [](const std::string& message) { std::cerr << message << '\n'; };
        const std::unique_ptr<mods::Recording> recording = mods::Recording::begin(args.file, indices, warn);
        const pack::ApplyResult r = pack::applyPack(plan, options);
        switch (r.outcome) {
        case pack::ApplyOutcome::Applied:
            if (recording) {
                std::string dir = args.dir;
                while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
                recording->finish("apply " + files::fileName(dir) + " to " + options.shownName);
            }
            std::cout << args.file << ": " << plan.changes.size() << (plan.changes.size() == 1 ? " sound" : " sounds")
                      << " replaced from " << args.dir << '\n';
            for (std::size_t k = 0; k < r.prepared.size(); ++k)
                if (r.prepared[k]) std::cout << preparedLine(plan.changes[k].wavPath, *r.prepared[k]) << '\n';
            return kExitOk;
        case pack::ApplyOutcome::NothingToApply:
            return kExitOk;
        case pack::ApplyOutcome::BackupDeclined:
            std::cerr << "Nothing applied: " << args.file << " has no backup\n";
            return kExitRefused;
        case pack::ApplyOutcome::Cancelled:
            std::cerr << "Apply cancelled\n";
            return kExitRefused;
        }
        return kExitRefused;
    } catch (const Error& e) {
        const int code = reportError(e);
        return code == kExitRefused ? refusal(args) : code;
    }
}

const CommandRegistration registration([](CLI::App& app, int& exitCode) {
    auto args = std::make_shared<ApplyArgs>();
    CLI::App* cmd = app.add_subcommand(
        "apply",
        "Put a sound pack (a folder of WAVs) into a fast file in one pass. Every sound of FILE whose WAV in DIR "
        "differs from it is replaced, with one backup (<name>.bak in the fast-file folder, made once and never "
        "overwritten) and one atomic replace. WAVs are matched through DIR/pack.json (as extract --all writes it), else by file name in any "
        "case. First prints what will change, one tab-separated line per sound: index, name, old length, new "
        "length, and game-ready or why the game would not play it. Log lines go to stderr. Should the backup "
        "fail, the question \"Cannot Backup <name> Proceed?\" is answered Yes with --yes and No otherwise. " +
            exitCodes({{kExitOk, "applied, or nothing differs; --dry-run: the apply would go through"},
                       {kExitNo, "--dry-run: the apply would be refused"},
                       {kExitRefused, "a WAV matching no sound, a file that is not a whole WAV, a WAV the game "
                                      "would not play without --convert, backup declined"},
                       {kExitIoError, ""}}));
    cmd->group(kGroupPacks);
    cmd->add_option("FILE", args->file, "Fast file (.ffl; a bare name is looked for in the game's fast-file folder); a file named COMMON.FFL in any case is the shared-sounds archive")
        ->required()
        ->transform(inTheGame());
    cmd->add_option("DIR", args->dir, "The pack: a folder of WAV files, with or without pack.json")->required();
    cmd->add_option("--fastfile-dir", args->fastFileDir, "Fast-file folder where the backup goes (default: FILE's folder)");
    cmd->add_flag("--convert", args->convert,
                  "Convert a WAV the game would not play into one it plays on the way (as import --convert does)");
    cmd->add_flag("--dry-run", args->dryRun,
                  "Print what would change and write nothing; exit 1 when the apply would be refused, 0 when it "
                  "would go through");
    cmd->add_flag("--yes", args->yes, "Go on without a backup when it cannot be made");
    addPrepareFlags(*cmd, args->prepare, true);
    cmd->callback([args, &exitCode] { exitCode = runApply(*args); });
});

} // namespace
} // namespace yp::cli
