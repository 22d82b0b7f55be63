/*
 * Gives each mods command one ModsRun: it finds the fast-file folder, takes that folder's lock
 * only for a writing run that is not a dry run, and opens the user's library only if it exists. A
 * change cut short is completed only when both the lock and the library are held. Planning goes
 * through planning(), which falls back to a scratch library in a new temporary folder that the
 * destructor deletes. writePlan prints the plan and carries it out only when it is writable, not a
 * dry run and not empty.
 */
#include "cli/modsrun.hpp"

#include "cli/commands.hpp"
#include "cli/gamefolder.hpp"
#include "cli/listing.hpp"
#include "mods/transaction.hpp"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace yp::cli {

ModsRun::ModsRun(const ModsArgs& args, bool writes) : dir_(fastFileFolderOf(args.game)), dryRun_(args.dryRun) {
    // A read-only or dry run never holds the lock, so the recovery below never runs for it.
    if (writes && !args.dryRun) lock_.emplace(dir_);
    if (auto present = mods::Library::ifPresent()) library_.emplace(std::move(*present));
    if (library_ && lock_)
        for (const std::string& line : mods::recover(*library_, dir_)) std::cerr << line << '\n';
}

ModsRun::~ModsRun() {
    // The scratch library is closed before its folder is removed, and a failed removal is
    // swallowed through ec so the destructor does not throw.
    scratch_.reset();
    if (!scratchFolder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratchFolder_, ec);
    }
}

std::optional<std::int64_t> ModsRun::game() {
    if (!library_) return std::nullopt;
    return library_->game(dir_, false);
}

mods::Library& ModsRun::planning() {
    if (library_) return *library_;
    if (!scratch_) {
        std::string folder = (std::filesystem::temp_directory_path() / "yowlpad-plan-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place through folder.data(), so folder names the created
        // folder afterwards.
        if (!::mkdtemp(folder.data())) throw IoError::fromErrno("create", folder, errno);
        scratchFolder_ = folder;
        scratch_.emplace(folder);
    }
    return *scratch_;
}

std::string ModsRun::workFolder() { return planning().workFolder(); }

mods::Plan ModsRun::plan(const std::function<mods::Plan(mods::Library&)>& make) {
    mods::Plan plan = make(planning());
    // Every plan that will not be written is returned from the first call; only a writable plan
    // with work outside a dry run creates the default library and calls `make` a second time
    // against it.
    if (library_ || dryRun_ || !plan.writable() || plan.nothingToDo()) return plan;
    library_.emplace(mods::defaultFolder());
    return make(*library_);
}

nlohmann::ordered_json soundJson(const mods::SoundRef& s) {
    return {{"fastfile", s.fastFile}, {"index", s.index}, {"name", s.name}, {"path", s.path}};
}

namespace {

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

void printPlan(const mods::Plan& plan, bool json, std::optional<std::int64_t> point) {
    if (json) {
        nlohmann::ordered_json writes = nlohmann::ordered_json::array();
        for (const mods::PlannedSound& w : plan.writes) {
            nlohmann::ordered_json j = soundJson(w.sound);
            j["old_length"] = w.oldLength;
            j["new_length"] = w.newLength;
            j["becomes"] = w.becomes;
            writes.push_back(std::move(j));
        }
        nlohmann::ordered_json out = {{"what", plan.op.what},
                                      {"sounds", std::move(writes)},
                                      {"refusals", plan.refusals},
                                      {"notes", plan.notes},
                                      {"restore_point", point ? nlohmann::ordered_json(*point) : nlohmann::ordered_json()}};
        printJson(out);
    } else {
        for (const mods::PlannedSound& w : plan.writes)
            std::cout << textField(w.sound.fastFile) << '\t' << w.sound.index << '\t' << textField(w.sound.name) << '\t'
                      << w.oldLength << '\t' << w.newLength << '\t' << w.becomes << '\n';
        std::cout.flush();
    }
    for (const std::string& n : plan.notes) std::cerr << n << '\n';
    for (const std::string& r : plan.refusals) std::cerr << r << '\n';
}

} // namespace

int writePlan(ModsRun& run, const mods::Plan& plan, const ModsArgs& args, const std::string& done,
              const std::string& refusedHint) {
    if (!plan.writable()) {
        printPlan(plan, args.json, std::nullopt);
        std::cerr << "Nothing was written" << (refusedHint.empty() ? "" : "; " + refusedHint) << ".\n";
        return args.dryRun ? kExitNo : kExitRefused;
    }
    if (args.dryRun || plan.nothingToDo()) {
        printPlan(plan, args.json, std::nullopt);
        if (!args.dryRun) std::cerr << "Nothing to do: every fast file already holds it.\n";
        return kExitOk;
    }
    // The library is non-null here only because the plan came from run.plan, which creates it for
    // exactly this case.
    const mods::Written written = mods::carryOut(*run.library(), plan.op);
    printPlan(plan, args.json, written.point);
    std::cerr << done << ": " << plural(plan.writes.size(), "sound", "sounds") << " written in "
              << plural(plan.op.files.size(), "fast file", "fast files") << " (restore point " << written.point << ")\n";
    return kExitOk;
}

} // namespace yp::cli
