// yowlpad-cli backups DIR: the backups (*.bak, any case) in a fast-file folder, one per line,
// as the Restore Fastfiles window lists them.
#include "cli/commands.hpp"
#include "platform/quoting.hpp"
#include "sound/backup.hpp"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

namespace yp::cli {
namespace {

int runBackups(const std::string& dir) {
    try {
        for (const std::string& name : backup::listBackups(dir)) std::cout << escapedText(name) << '\n';
        return kExitOk;
    } catch (const Error& e) {
        return reportError(e);
    }
}

const CommandRegistration registration([](CLI::App& app, int& exitCode) {
    auto dir = std::make_shared<std::string>();
    CLI::App* cmd = app.add_subcommand(
        "backups", "List the fast-file backups (files ending in .bak, in any case) of a folder. " +
                       exitCodes({{kExitOk, ""}, {kExitIoError, "the folder cannot be read"}}));
    cmd->group(kGroupFastFiles);
    cmd->add_option("DIR", *dir, "Fast-file folder")->required();
    cmd->callback([dir, &exitCode] { exitCode = runBackups(*dir); });
});

} // namespace
} // namespace yp::cli
