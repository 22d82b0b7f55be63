// yowlpad-cli: the fast-file engines without the windows. Each command lives in its own
// cli/cmd_*.cpp and registers itself through a CommandRegistration (cli/commands.hpp); the
// command line as a whole is built in cli/app.cpp.
#include "cli/app.hpp"
#include "cli/commands.hpp"
#include "mods/transaction.hpp"
#include "platform/error.hpp"

#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char** argv) {
    using namespace yp::cli;
    // A change to several fast files that a crash cut short is completed before any command
    // reads or writes them. A failure here stops no command: the mods commands try again, and
    // say why they cannot go on.
    try {
        for (const std::string& line : yp::mods::recoverAtStart()) std::cerr << line << '\n';
    } catch (const yp::Error& e) {
        std::cerr << "A change to the game's fast files that was cut short could not be completed yet: " << e.what()
                  << '\n';
    }
    CLI::App app{kProgramDescription, "yowlpad-cli"};
    int exitCode = kExitOk;
    buildApp(app, exitCode);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 ends --help and --version this way too, with its own code 0: they print and
        // succeed. Everything else it throws is a command line it could not take, whatever
        // CLI11's own number for it, and is said as CLI11 says it.
        return app.exit(e) == 0 ? kExitOk : kExitUsage;
    } catch (const yp::Error& e) {
        // A command's own catch reports what it expects; one that slipped past still leaves
        // by the table.
        return reportError(e);
    }
    return exitCode;
}
