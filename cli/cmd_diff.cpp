// yowlpad-cli diff FILE [BACKUP] [--fastfile-dir DIR] [--json]
// What changed in a fast file since its backup (or against any other copy of it): one line per
// sound that differs, was added or was removed. A script asks "did anything change?" by the
// exit code: 0 none, 1 some; trouble is a refusal or a failed read, as for every command.
#include "cli/commands.hpp"
#include "cli/gamefolder.hpp"
#include "cli/listing.hpp"
#include "sound/backup.hpp"
#include "sound/importer.hpp"
#include "sound/packdiff.hpp"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>

namespace yp::cli {
namespace {

// When backup is empty, runDiff looks for FILE's backup. When fastFileDir is empty, backupFolder
// decides where that backup is looked for.
struct DiffArgs {
    std::string file;
    std::string backup;
    std::string fastFileDir;
    bool json = false;
};

// A difference may lack the index on one side; that side becomes JSON null instead of a number.
nlohmann::ordered_json indexOrNull(const std::optional<std::size_t>& index) {
    return index ? nlohmann::ordered_json(*index) : nlohmann::ordered_json();
}

// A negative length marks a side that has no sound and becomes null. A length of 0 stays 0, since
// an empty sound still has a length.
nlohmann::ordered_json lengthOrNull(std::int64_t length) {
    return length >= 0 ? nlohmann::ordered_json(length) : nlohmann::ordered_json();
}

// These are the text-mode counterparts of the two JSON helpers above: "-" takes the place of null,
// with the same tests (an absent index, a negative length).
std::string fieldOrDash(const std::optional<std::size_t>& index) { return index ? std::to_string(*index) : "-"; }
std::string fieldOrDash(std::int64_t length) { return length >= 0 ? std::to_string(length) : "-"; }

// Prints either one JSON object or one tab-separated line per difference. Names and paths are
// converted from Latin-1 to UTF-8 for JSON, and passed through textField for text.
void print(const std::vector<pack::SoundDifference>& diffs, bool json) {
    if (json) {
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        for (const auto& d : diffs)
            out.push_back({{"kind", pack::kindWord(d.kind)},
                           {"beforeIndex", indexOrNull(d.beforeIndex)},
                           {"afterIndex", indexOrNull(d.afterIndex)},
                           {"name", latin1ToUtf8(d.name)},
                           {"path", latin1ToUtf8(d.path)},
                           {"beforeLength", lengthOrNull(d.beforeLength)},
                           {"afterLength", lengthOrNull(d.afterLength)}});
        printJson(out);
        return;
    }
    for (const auto& d : diffs) {
        // Joins path and name with a backslash, or uses the name alone when the path is empty. For
        // example, path "SFX" and name "BARK.WAV" give "SFX\BARK.WAV".
        const std::string internalName = d.path.empty() ? d.name : d.path + '\\' + d.name;
        // The index column shows the index in the after file when there is one; otherwise it shows
        // the before index, and "-" when neither exists.
        std::cout << pack::kindWord(d.kind) << '\t' << fieldOrDash(d.afterIndex ? d.afterIndex : d.beforeIndex)
                  << '\t' << textField(internalName) << '\t' << fieldOrDash(d.beforeLength) << '\t'
                  << fieldOrDash(d.afterLength) << '\n';
    }
    std::cout.flush();
}

// Works out the before file, either the one given or FILE's backup, then diffs it against FILE. An
// empty list of differences exits kExitOk and a non-empty one exits kExitNo. Errors raised by the
// diff go to reportError.
int runDiff(const DiffArgs& args) {
    std::string before = args.backup;
    // With no BACKUP given, the backup is looked up by FILE's shown fast-file name inside the
    // backup folder.
    if (before.empty()) {
        const std::string shown = importer::shownFastFileName(args.file);
        const std::string dir = backupFolder(args.file, args.fastFileDir);
        const auto found = backup::findBackup(shown, dir);
        if (!found) {
            // Nothing to compare with, and no guess at one.
            std::cerr << "No backup " << backup::backupName(shown) << " of " << args.file << " in " << dir
                      << ": name the file to compare with\n";
            // Refuses before either file is read; no other file is tried in the backup's place.
            return kExitRefused;
        }
        before = *found;
    }
    try {
        // The argument order fixes the direction of the comparison: the backup is "before" and
        // FILE is "after". Swapping them would turn added sounds into removed ones and swap the
        // two length columns.
        const std::vector<pack::SoundDifference> diffs = pack::diffFastFiles(before, args.file);
        print(diffs, args.json);
        return diffs.empty() ? kExitOk : kExitNo;
    } catch (const Error& e) {
        return reportError(e);
    }
}

const CommandRegistration registration([](CLI::App& app, int& exitCode) {
    auto args = std::make_shared<DiffArgs>();
    CLI::App* cmd = app.add_subcommand(
        "diff",
        "List what changed in a fast file since its backup. Each sound of FILE that differs from the backup (or "
        "from BACKUP), was added or was removed is listed. "
        "Sounds are matched by internal name (by name alone in COMMON.FFL); a name given more than once, by its "
        "order. One tab-separated line per sound: changed|added|removed, its index (in FILE; in BACKUP for a "
        "removed sound), its internal name (its name alone in COMMON.FFL, written as the list command writes "
        "names), its length in BACKUP and in FILE ('-' where it has none). " +
            exitCodes({{kExitOk, "nothing differs"},
                       {kExitNo, "something differs"},
                       {kExitRefused, "no backup to compare with, a file that is not a sound fast file"},
                       {kExitIoError, "a file that cannot be read"}}));
    cmd->group(kGroupPacks);
    // The inTheGame transform rewrites FILE's value during parsing, before the callback runs, so
    // runDiff only ever sees the resolved path.
    cmd->add_option("FILE", args->file, "Fast file (.ffl; a bare name is looked for in the game's fast-file folder) as it is now")->required()->transform(inTheGame());
    cmd->add_option("BACKUP", args->backup,
                    "The state to compare with (default: FILE's backup, <name>.bak in the fast-file folder, any case)");
    cmd->add_option("--fastfile-dir", args->fastFileDir, "Fast-file folder holding the backup (default: FILE's folder)");
    cmd->add_flag("--json", args->json,
                  "Print a JSON array, one object per sound: kind, beforeIndex, afterIndex, name, path, beforeLength, "
                  "afterLength (null where it has none)");
    cmd->callback([args, &exitCode] { exitCode = runDiff(*args); });
});

} // namespace
} // namespace yp::cli
