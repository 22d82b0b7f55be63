#pragma once
// The options every command that takes sounds in shares for preparing them for the game's mix:
// --trim[=DB], --fade[=MS], --dc, and --match-loudness where a sound replaces another.
#include "sound/prepare.hpp"

#include <string>

namespace CLI {
class App;
class Option;
} // namespace CLI

namespace yp::cli {

struct PrepareFlags {
    prepare::Options options;
    // A value of their own only after '=' (--trim=-50): alone they take the default.
    std::string trim;
    std::string fade;
    CLI::Option* trimOption = nullptr;
    CLI::Option* fadeOption = nullptr;

    // The options as given. Throws Refused for a value that is not a number.
    prepare::Options resolved() const;
};

// Adds the clean-up options to `cmd`, and --match-loudness when `matching`.
void addPrepareFlags(CLI::App& cmd, PrepareFlags& flags, bool matching);

// The line a command prints for a prepared sound: "<path>: prepared: <report>".
std::string preparedLine(const std::string& path, const prepare::Report& report);

} // namespace yp::cli
