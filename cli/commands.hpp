#pragma once
// Commands of yowlpad-cli register themselves with a static CommandRegistration in their own
// file, so adding a command never touches main.cpp.
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace CLI { class App; }

namespace yp {
struct Error;
}

namespace yp::cli {

// Adds a subcommand to `app`; the subcommand's callback stores its exit code in `exitCode`.
using CommandAdder = std::function<void(CLI::App& app, int& exitCode)>;

std::vector<CommandAdder>& registry();

struct CommandRegistration {
    explicit CommandRegistration(CommandAdder adder) { registry().push_back(std::move(adder)); }
};

// The groups the help lists the commands in, in this order.
inline constexpr const char* kGroupFastFiles = "Fast files";
inline constexpr const char* kGroupSounds = "Sounds";
inline constexpr const char* kGroupPacks = "Packs and mods";
inline constexpr const char* kGroupGame = "The game";
inline constexpr std::array<const char*, 4> kCommandGroups = {kGroupFastFiles, kGroupSounds, kGroupPacks, kGroupGame};

// One table of exit codes for every command, so a script asks any of them the same way.
inline constexpr int kExitOk = 0;       // done: nothing differs, every sound game-ready
inline constexpr int kExitNo = 1;       // the answer is no: a sound the game would not play, a difference
inline constexpr int kExitUsage = 2;    // the command line itself is wrong; nothing was tried
inline constexpr int kExitRefused = 3;  // a rule of the program or the game said no; nothing written
inline constexpr int kExitIoError = 4;  // a read or write failed; what was there is still there

// The table in words, one line per code, as --help ends with it and the README gives it.
std::string exitCodeTable();

// One code a command can give, and what it means for that command (empty when the table's own
// words say it all).
struct ExitCase {
    int code;
    std::string when;
};
// The "Exit codes: ..." sentence that ends a command's description: each code in the table's
// words followed by the command's own cases. The usage error is added, as every command gives it.
std::string exitCodes(const std::vector<ExitCase>& cases);

// Prints an engine's error on stderr, as it is, with the cause nested in it (if any) on the next
// line, and gives the exit code of the innermost by its kind: kExitRefused for a refusal or for
// bytes that are not what they claim, kExitIoError for a failed read or write. The one place
// where an error's kind becomes an exit code.
int reportError(const Error& e);

// The code of an error's kind without printing it: the same mapping as reportError.
int exitCodeOf(const Error& e);

} // namespace yp::cli
