#pragma once
// Commands of yowlpad-cli register themselves with a static CommandRegistration in their own
// file, so adding a command never touches main.cpp.
#include <functional>
#include <vector>

namespace CLI { class App; }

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

} // namespace yp::cli
