#include "cli/commands.hpp"

#include "info/helptext.hpp"
#include "platform/files.hpp"

#include <array>
#include <exception>
#include <iostream>

namespace yp::cli {

std::vector<CommandAdder>& registry() {
    static std::vector<CommandAdder> adders;
    return adders;
}

namespace {

// What each code says, the same words in the table and in every command's help.
constexpr std::array<const char*, 5> kExitWords = {
    "done",
    "the answer is no",
    "usage error",
    "refused, nothing written",
    "a read or write failed, nothing lost",
};

// The table's examples of each code, across the commands.
constexpr std::array<const char*, 5> kExitExamples = {
    "nothing differs; every sound game-ready",
    "check: some sound would not play; diff: something differs; apply --dry-run: the apply would be "
    "refused; game: no game found; pack conflicts: two packs change one sound; pack list: a pack is no "
    "longer installed as recorded; find: no sound matches; copies: no sound has a copy",
    "unknown option, missing argument",
    "not a WAV, unknown sound, a name that cannot round-trip, a sound the game would not play without "
    "--convert, backup declined, another writer, a damaged backup, a pipe or device given as a file, a file "
    "too large to read",
    "",
};

} // namespace

std::string exitCodeTable() {
    std::string table = "Exit codes, the same for every command:\n";
    for (std::size_t code = 0; code < kExitWords.size(); ++code) {
        std::string line = kExitWords[code];
        if (*kExitExamples[code]) line += std::string(" (") + kExitExamples[code] + ")";
        std::string wrapped = helptext::wrap(line, 5, 5);
        table += wrapped.replace(0, 5, "  " + std::to_string(code) + "  ") + '\n';
    }
    return table;
}

std::string exitCodes(const std::vector<ExitCase>& cases) {
    std::vector<ExitCase> all = cases;
    all.push_back({kExitUsage, ""});
    std::string text = "Exit codes: ";
    bool first = true;
    for (int code = 0; code < int(kExitWords.size()); ++code) {
        std::string whens;
        bool given = false;
        for (const ExitCase& c : all) {
            if (c.code != code) continue;
            given = true;
            if (c.when.empty()) continue;
            whens += (whens.empty() ? "" : "; ") + c.when;
        }
        if (!given) continue;
        text += (first ? "" : "; ") + std::to_string(code) + " " + kExitWords[std::size_t(code)];
        if (!whens.empty()) text += " (" + whens + ")";
        first = false;
    }
    return text + ".";
}

int exitCodeOf(const Error& e) {
    // A message that stands for its cause (a restore that could not copy) takes the cause's code.
    try {
        std::rethrow_if_nested(e);
    } catch (const Error& cause) {
        return exitCodeOf(cause);
    }
    // A named pipe or a device given as a file, or a file past the size read of its kind: refused
    // before anything was read or written.
    if (dynamic_cast<const Refused*>(&e) || dynamic_cast<const FormatError*>(&e) ||
        dynamic_cast<const RefusedInput*>(&e))
        return kExitRefused;
    return kExitIoError;
}

int reportError(const Error& e) {
    std::cerr << e.what() << '\n';
    try {
        std::rethrow_if_nested(e);
    } catch (const Error& cause) {
        return reportError(cause);
    }
    return exitCodeOf(e);
}

} // namespace yp::cli
