#pragma once
// The whole command line of yowlpad-cli in one CLI::App: its name, --help, --help-all and
// --version, every command, the grouped help and the exit-code table. The program parses with
// it; the build walks the same tree to write the shell completions, so they cannot drift from
// the commands.
namespace CLI { class App; }

namespace yp::cli {

// Fills `app` (made with the program's description). Each command's callback stores its exit
// code in `exitCode`.
void buildApp(CLI::App& app, int& exitCode);

// The one-line description the program's help begins with.
inline constexpr const char* kProgramDescription =
    "yowlpad-cli - list, extract, import and build Aliens versus Predator sound fast files";

} // namespace yp::cli
