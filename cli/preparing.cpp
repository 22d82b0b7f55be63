/*
 * Turns the clean-up options into prepare::Options: addPrepareFlags binds the flags and keeps the
 * --trim and --fade handles, and resolved() later parses their text only for an option that was
 * given.
 */
#include "cli/preparing.hpp"

#include <CLI/CLI.hpp>

#include <cstdlib>

namespace yp::cli {

namespace {

double number(const std::string& text, const char* option) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The whole text must be consumed: "5dB" stops at 'd' and is refused. An empty text leaves end
    // at its terminator, so it needs its own test.
    if (text.empty() || *end != '\0') throw Refused(std::string(option) + " takes a number, not \"" + text + "\"");
    return v;
}

} // namespace

prepare::Options PrepareFlags::resolved() const {
    prepare::Options out = options;
    // A bare --trim still counts, with "-60" as its text.
    if (trimOption && trimOption->count()) out.trimDb = number(trim, "--trim");
    if (fadeOption && fadeOption->count()) out.fadeMs = number(fade, "--fade");
    return out;
}

void addPrepareFlags(CLI::App& cmd, PrepareFlags& flags, bool matching) {
    if (matching)
        cmd.add_flag("--match-loudness", flags.options.matchReference,
                     "Match each sound's loudness to the sound it replaces (EBU R128 integrated loudness; the "
                     "sample peak for sounds under 0.4 s), never above -1 dBTP");
    flags.trimOption = cmd.add_flag("--trim{-60}", flags.trim,
                                    "Trim silence at the start and the end below -60 dBFS, or below DB with --trim=DB");
    flags.fadeOption = cmd.add_flag("--fade{3}", flags.fade,
                                    "Fade in and out over 3 ms (or MS with --fade=MS) where the sound starts or ends "
                                    "away from zero");
    cmd.add_flag("--dc", flags.options.removeDc, "Remove a DC offset");
}

std::string preparedLine(const std::string& path, const prepare::Report& report) {
    return path + ": prepared: " + report.text();
}

} // namespace yp::cli
