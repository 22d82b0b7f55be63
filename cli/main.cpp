// yowlpad-cli: the fast-file engines without the windows. Each command lives in its own
// cli/cmd_*.cpp and registers itself through a CommandRegistration (cli/commands.hpp).
#include "cli/commands.hpp"

#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
    CLI::App app{"yowlpad-cli - list, extract, import and build Aliens versus Predator sound fast files"};
    app.set_version_flag("--version", "yowlpad-cli " YOWLPAD_VERSION);
    app.require_subcommand(1);
    int exitCode = 0;
    for (const auto& reg : yp::cli::registry()) reg(app, exitCode);
    CLI11_PARSE(app, argc, argv);
    return exitCode;
}
