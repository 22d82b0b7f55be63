#pragma once
// What the mods commands (pack, history, vanilla) share: the game's fast-file folder held for
// the whole command, the user's mods opened with any change cut short completed, and a plan
// printed and written the same way by each.
#include "mods/installed.hpp"
#include "mods/library.hpp"
#include "platform/writing.hpp"

#include <nlohmann/json_fwd.hpp>

#include <functional>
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
    // Finds the game, opens the user's mods when there are any, and, unless it only reads, takes
    // the fast-file folder's lock and completes a change cut short there (saying so on stderr).
    // Throws as its parts do.
    ModsRun(const ModsArgs& args, bool writes);
    ~ModsRun();

    const std::string& fastFileDir() const { return dir_; }
    // Nothing when the user has no mods yet.
    mods::Library* library() { return library_ ? &*library_ : nullptr; }
    std::optional<std::int64_t> game();

    // Plans a change with `plan`. A user without mods yet plans against an empty scratch copy,
    // so that a refusal or a dry run leaves no database behind; a plan to be written is made
    // again against the user's own, made then.
    mods::Plan plan(const std::function<mods::Plan(mods::Library&)>& plan);
    // Where archives are unpacked for the plan: the user's mods folder, or the scratch copy's.
    std::string workFolder();

private:
    mods::Library& planning();

    std::string dir_;
    bool dryRun_ = false;
    std::optional<files::FolderLock> lock_;
    std::optional<mods::Library> library_;
    std::string scratchFolder_;
    std::optional<mods::Library> scratch_;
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
