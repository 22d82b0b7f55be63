// yowlpad-cli extract FILE INDEX|NAME [-o OUT]   writes one sound's bytes exactly
// yowlpad-cli extract FILE --all DIR             writes every sound into DIR under its name, and
//                                                the pack's manifest (pack.json), as the main
//                                                window's Extract All does
//
// Names come from the fast file, which is outside input: a name is used as a file name only
// when it is a plain name (not empty, not "." or "..", no "/" and no NUL), so nothing is ever
// written outside the chosen folder.
#include "cli/commands.hpp"
#include "cli/gamefolder.hpp"
#include "cli/listing.hpp"
#include "sound/extract.hpp"
#include "sound/importer.hpp"
#include "sound/packfolder.hpp"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

namespace yp::cli {
namespace {

// A non-empty allDir selects the --all mode, and sound is then unused. An empty out means the file
// is named after the sound itself.
struct ExtractArgs {
    std::string file;
    std::string sound;
    std::string out;
    std::string allDir;
};

// Keeps the exit code of the first problem only: later refusals and failures are still printed but
// do not change it. For example, a refusal followed by a failed write exits with kExitRefused.
class Outcome {
public:
    void refused(const std::string& message) {
        std::cerr << message << '\n';
        if (code_ == kExitOk) code_ = kExitRefused;
    }
    void failed(const Error& e) {
        const int code = reportError(e);
        if (code_ == kExitOk) code_ = code;
    }
    int code() const { return code_; }

private:
    int code_ = kExitOk;
};

// A failed write is recorded in outcome rather than thrown, so the caller goes on and returns
// outcome's code.
void writeSound(const std::string& ffl, const WavRec& r, const std::string& out, Outcome& outcome) {
    try {
        extract::extractSound(ffl, r.offset, r.length, out);
    } catch (const Error& e) {
        outcome.failed(e);
    }
}

int runExtract(const ExtractArgs& args) {
    Outcome outcome;
    const std::optional<CommandListing> listed = listForCommand(args.file);
    // With no listing at all, the command returns kExitRefused and prints nothing of its own here.
    if (!listed) return kExitRefused;
    const CommandListing& listing = *listed;
    // A listing can carry an error and still hold sounds. The error is recorded first, so its code
    // becomes the exit code, and the sounds that were listed are still extracted.
    if (listing.error) outcome.failed(*listing.error);

    if (!args.allDir.empty()) {
        try {
            // Every skipped sound comes back as a message and is recorded as a refusal. The other
            // sounds are still written, and only the first problem sets the exit code.
            const pack::ExtractAllResult written =
                pack::extractAll(args.file, importer::shownFastFileName(args.file), listing.recs, args.allDir);
            for (const std::string& message : written.skipped) outcome.refused(message);
        } catch (const Error& e) {
            outcome.failed(e);
        }
        // Only --all reaches this return; the parser keeps SOUND and -o out of this mode.
        return outcome.code();
    }

    const std::optional<std::size_t> index = findSound(listing.recs, args.sound);
    if (!index) {
        outcome.refused("No sound " + args.sound + " in " + args.file);
        return outcome.code();
    }
    // Points into listing.recs, which is valid for as long as listed lives, so through the end of
    // this function.
    const WavRec* found = &listing.recs[*index];
    std::string out = args.out;
    if (out.empty()) {
        // Runs pack::packFileNames on a one-sound list and takes the one result. It is empty when
        // the sound's name is not a plain file name, and then the user must pick an output with
        // -o.
        const std::optional<std::string> name = pack::packFileNames({*found}).front();
        if (!name) {
            outcome.refused("The sound's name \"" + latin1ToUtf8(found->name) +
                            "\" is not a plain file name; choose one with -o");
            return outcome.code();
        }
        // The name is a plain file name, so the sound is written into the current directory.
        out = *name;
    }
    writeSound(args.file, *found, out, outcome);
    return outcome.code();
}

const CommandRegistration registration([](CLI::App& app, int& exitCode) {
    auto args = std::make_shared<ExtractArgs>();
    CLI::App* cmd = app.add_subcommand(
        "extract",
        "Write a sound of a fast file to a file, or every sound into a folder with --all. A sound's bytes are "
        "written exactly; --all also writes the folder's pack.json (the fast file's name and each sound's index, "
        "name, internal path and file) so that `apply` can put the folder back. A repeated name gets the sound's index before its extension. " +
            exitCodes({{kExitOk, "every sound asked for written"},
                       {kExitRefused, "not a sound fast file, no such sound, a name that is not a plain file name: "
                                      "--all still writes the other sounds"},
                       {kExitIoError, ""}}));
    cmd->group(kGroupSounds);
    cmd->add_option("FILE", args->file, "Fast file (.ffl; a bare name is looked for in the game's fast-file folder)")->required()->transform(inTheGame());
    auto* sound = cmd->add_option("SOUND", args->sound, "Index (from 0) or name of the sound");
    auto* out = cmd->add_option("-o,--output", args->out, "Output file (default: the sound's name)");
    auto* all = cmd->add_option("--all", args->allDir, "Write every sound, and pack.json, into this folder");
    // CLI11 rejects --all when it is given together with SOUND or -o, before the callback runs.
    all->excludes(sound)->excludes(out);
    cmd->callback([args, &exitCode, sound, all] {
        // Giving neither SOUND nor --all is raised as CLI11's missing-required error, naming both
        // choices.
        if (sound->count() == 0 && all->count() == 0) throw CLI::RequiredError("SOUND or --all");
        exitCode = runExtract(*args);
    });
});

} // namespace
} // namespace yp::cli
