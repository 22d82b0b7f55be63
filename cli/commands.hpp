#pragma once
// Commands of yowlpad-cli register themselves with a static CommandRegistration in their own
// file, so adding a command never touches main.cpp.
#include <functional>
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

// Exit codes shared by every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitIoError = 1;  // the system's description on stderr
inline constexpr int kExitRefused = 2;  // the program's own refusal message on stderr

// Prints an engine's error on stderr, as it is, with the cause nested in it (if any) on the next
// line, and gives the exit code for the innermost: kExitRefused for a refusal, kExitIoError for
// a failed disk operation and, unless the command documents another code, for bytes that are
// not what they claim.
int reportError(const Error& e, int formatErrorExit = kExitIoError);

} // namespace yp::cli
