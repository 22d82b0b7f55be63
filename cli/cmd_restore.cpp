// yowlpad-cli restore BACKUP [--fastfile-dir DIR]: puts a backup back over its fast file
// (SND12.bak over SND12.ffl, matched in any case) and deletes the backup, as the Restore
// Fastfiles window does.
#include "cli/commands.hpp"
#include "platform/ascii.hpp"
#include "platform/quoting.hpp"
#include "sound/backup.hpp"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <optional>

namespace yp::cli {
namespace {

struct RestoreArgs {
    std::string backup;
    std::string fastFileDir;
};

bool isBackupName(const std::string& path) {
    const std::string name = files::fileName(path);
    return name.size() >= 4 && equalsIgnoringCase(std::string_view(name).substr(name.size() - 4), ".bak");
}

int runRestore(const RestoreArgs& args) {
    // Any other name could restore onto itself and then be deleted as "the backup".
    if (!args.backup.empty() && !isBackupName(args.backup)) {
        std::cerr << "Not a backup (*.bak): " << escapedText(args.backup) << '\n';
        return kExitRefused;
    }
    std::string dir = args.fastFileDir.empty() ? files::parentDir(args.backup) : args.fastFileDir;
    if (dir.empty()) dir = ".";
    try {
        std::optional<IoError> kept;
        const backup::RestoreResult r = backup::restoreBackup(args.backup, dir, [&](const IoError& e) { kept = e; });
        if (r.outcome == backup::RestoreOutcome::NoneSelected) {
            std::cerr << r.message << '\n';
            return kExitRefused;
        }
        std::cout << r.message << '\n';
        return kept ? reportError(*kept) : kExitOk;
    } catch (const Error& e) {
        // "Error Couldnt Restore..Possible Cause DiskFull?" and then why.
        return reportError(e);
    }
}

const CommandRegistration registration([](CLI::App& app, int& exitCode) {
    auto args = std::make_shared<RestoreArgs>();
    CLI::App* cmd = app.add_subcommand(
        "restore",
        "Put a backup back over its fast file. NAME.bak is copied over NAME.ffl in the fast-file folder (an "
        "existing file of that name in any case is replaced whole, in one step), then deleted. " +
            exitCodes({{kExitOk, "restored"},
                       {kExitRefused, "a name not ending in .bak"},
                       {kExitIoError, "\"Error Couldnt Restore..Possible Cause DiskFull?\": the fast file and the "
                                      "backup are as they were"},
                       {kExitIoError, "restored, but the backup could not be deleted: it stays"}}));
    cmd->group(kGroupFastFiles);
    cmd->add_option("BACKUP", args->backup, "Backup file (.bak)")->required();
    cmd->add_option("--fastfile-dir", args->fastFileDir, "Fast-file folder to restore into (default: BACKUP's folder)");
    cmd->callback([args, &exitCode] { exitCode = runRestore(*args); });
});

} // namespace
} // namespace yp::cli
