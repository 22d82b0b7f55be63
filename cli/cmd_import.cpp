// yowlpad-cli import FILE INDEX|NAME WAV [--fastfile-dir DIR] [--yes] [--convert|--force]
// Puts a WAV file in place of one sound of a fast file, exactly as the main window's Import
// does: the one-time backup in the fast-file folder, then the rebuilt file replacing the old
// one in one step. The activity-log lines go to stderr. A WAV the game would not play is
// refused before anything is written, backup included, unless --convert or --force says what
// to do with it.
#include "cli/commands.hpp"
#include "cli/gamefolder.hpp"
#include "cli/listing.hpp"
#include "cli/preparing.hpp"
#include "cli/unready.hpp"
#include "mods/record.hpp"
#include "platform/writing.hpp"
#include "sound/importer.hpp"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

namespace yp::cli {
namespace {

struct ImportArgs {
    std::string file;
    std::string sound;
    std::string wav;
    std::string fastFileDir;
    bool yes = false;
    UnreadyPolicy unready;
    PrepareFlags prepare;
};

int runImport(const ImportArgs& args) {
    // Before anything is written, the backup included.
    if (const std::optional<int> refused = refuseOtherAudio(args.wav, args.unready)) return *refused;
    // Held from the listing to the write: a second writer waits, then finds the file as this
    // one left it.
    std::optional<files::FolderLock> lock;
    try {
        lock.emplace(files::parentDir(args.file));
    } catch (const Error& e) {
        return reportError(e);
    }
    const std::optional<CommandListing> listed = listForCommand(args.file);
    if (!listed) return kExitRefused;
    const CommandListing& listing = *listed;
    // A fast file that cannot be read to its end is not rebuilt: its later sounds could not be placed.
    if (listing.error) return reportError(*listing.error);
    const auto index = findSound(listing.recs, args.sound);
    if (!index) {
        std::cerr << "No sound " << args.sound << " in " << args.file << '\n';
        return kExitRefused;
    }

    if (args.unready.choice == importer::UnreadyChoice::Refuse && importer::isWavFileName(args.wav))
        if (const auto verdict = unreadyWav(args.wav)) return refuseUnready(args.wav, *verdict);

    importer::ImportRequest request;
    request.fastFilePath = args.file;
    request.shownName = importer::shownFastFileName(args.file);
    request.index = index;
    request.sound = listing.recs[*index];
    request.shownLength = request.sound.length;
    request.fastFileDir = backupFolder(args.file, args.fastFileDir);
    request.kind = fastFileKindOf(args.file);

    importer::ImportHooks hooks;
    hooks.log = [](const std::string& line) { std::cerr << line << '\n'; };
    hooks.askProceed = [&](const std::string& question) { return answerProceed(question, args.yes); };
    hooks.chooseWav = [&]() -> std::optional<std::string> { return args.wav; };
    hooks.onUnready = [&](const std::string&, const gameready::Verdict&) { return args.unready.choice; };
    hooks.anyAudio = args.unready.choice == importer::UnreadyChoice::Convert;

    try {
        hooks.prepare = args.prepare.resolved();
        const auto warn = [](const std::string& message) { std::cerr << message << '\n'; };
        const std::unique_ptr<mods::Recording> recording = mods::Recording::begin(args.file, {*index}, warn);
        const importer::ImportResult r = importer::importWav(request, hooks);
        switch (r.outcome) {
        case importer::ImportOutcome::Imported:
            if (recording) recording->finish("import " + files::fileName(args.wav) + " into " + request.shownName);
            std::cout << args.file << ": " << latin1ToUtf8(request.sound.name) << " replaced by " << args.wav << " ("
                      << r.newLength << " bytes";
            if (r.conversion) std::cout << ", converted to " << *r.conversion;
            std::cout << ")\n";
            if (r.prepared) std::cout << preparedLine(args.wav, *r.prepared) << '\n';
            return kExitOk;
        case importer::ImportOutcome::BackupDeclined:
            return kExitRefused;
        default:
            std::cerr << (r.message.empty() ? "Import cancelled" : r.message) << '\n';
            return kExitRefused;
        }
    } catch (const Error& e) {
        return reportError(e);
    }
}

const CommandRegistration registration([](CLI::App& app, int& exitCode) {
    auto args = std::make_shared<ImportArgs>();
    CLI::App* cmd = app.add_subcommand(
        "import",
        "Replace a sound of a fast file with a WAV file. As the main window's Import does, the fast file is "
        "backed up once (<name>.bak in the fast-file folder, never overwritten), then rebuilt with every later "
        "sound moved and replaced in one step. Log lines go to stderr. Should the backup fail, the question "
        "\"Cannot Backup <name> Proceed?\" is answered Yes with --yes and No otherwise. A WAV the game would "
        "not play (not 8- or 16-bit PCM, more than two channels, a chunk before \"fmt \", more than 250,000 data "
        "bytes...) is refused before anything is written, unless --convert or --force is given. --match-loudness, "
        "--trim, --fade and --dc prepare the WAV for the game's mix on its way in, and print what they did. " +
            exitCodes({{kExitOk, "imported"},
                       {kExitRefused, "\"Select a WAV file!!\", not a whole WAV, unknown sound, not a sound fast "
                                      "file, backup declined, a WAV the game would not play"},
                       {kExitIoError, ""}}));
    cmd->group(kGroupSounds);
    cmd->add_option("FILE", args->file, "Fast file (.ffl; a bare name is looked for in the game's fast-file folder); a file named COMMON.FFL in any case is the shared-sounds archive")
        ->required()
        ->transform(inTheGame());
    cmd->add_option("SOUND", args->sound, "Index (from 0) or name of the sound to replace")->required();
    cmd->add_option("WAV", args->wav, "WAV file (its extension must be .wav in any case); written with its RIFF size matching its bytes, a tag after the data left out")->required();
    cmd->add_option("--fastfile-dir", args->fastFileDir, "Fast-file folder where the backup goes (default: FILE's folder)");
    cmd->add_flag("--yes", args->yes, "Go on without a backup when it cannot be made");
    addUnreadyFlags(*cmd, args->unready);
    addPrepareFlags(*cmd, args->prepare, true);
    cmd->callback([args, &exitCode] { exitCode = runImport(*args); });
});

} // namespace
} // namespace yp::cli
