#pragma once
// What the mods commands (pack, history, vanilla) share: the game's fast-file folder held for
// the whole command, the user's mods opened with any change cut short completed, and a plan
// printed and written the same way by each.
#include "mods/installed.hpp"
#include "mods/library.hpp"
#include "platform/writing.hpp"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace yp::cli {

// Options every mods command takes.
struct ModsArgs {
    std::string game;   // --game DIR
    bool json = false;
    bool dryRun = false;
};

class ModsRun {
public:
    // Finds the game, opens the user's mods (making them when `create`), and, unless it only
    // reads, takes the fast-file folder's lock and completes a change cut short there (saying so
    // on stderr). Throws as its parts do.
    ModsRun(const ModsArgs& args, bool writes, bool create = true);

    const std::string& fastFileDir() const { return dir_; }
    // Nothing when the user has no mods yet and the command only reads.
    mods::Library* library() { return library_ ? &*library_ : nullptr; }
    std::optional<std::int64_t> game();

private:
    std::string dir_;
    std::optional<files::FolderLock> lock_;
    std::optional<mods::Library> library_;
};

nlohmann::ordered_json soundJson(const mods::SoundRef& s);

// Prints a plan (stdout: one line per sound written, or JSON; stderr: its notes and refusals),
// then, unless it is refused, a dry run or there is nothing to do, writes it, saying what was
// done (`done` is the sentence's start: "Installed Marine Voices 1.2"). Gives the exit code:
// 0 written (or nothing to do); 3 refused, nothing written (1 for a dry run that would be
// refused); errors go through reportError.
int writePlan(ModsRun& run, const mods::Plan& plan, const ModsArgs& args, const std::string& done,
              const std::string& refusedHint);

} // namespace yp::cli
