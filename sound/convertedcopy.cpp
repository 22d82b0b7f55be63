#include "sound/convertedcopy.hpp"

#include "platform/ascii.hpp"
#include "platform/files.hpp"
#include "platform/writing.hpp"
#include "sound/gameready.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <sys/types.h>

namespace yp::convert {

namespace {

std::string tempRoot() {
    const char* dir = std::getenv("TMPDIR");
    if (dir && *dir) return dir;
    return "/tmp";
}

} // namespace

// "roar.flac" -> "roar.wav", "roar" -> "roar.wav", "ROAR.WAV" stays: the entry or row that takes
// the copy by its file name then reads as the user's sound.
std::string wavNameFor(const std::string& input) {
    std::string name = files::fileName(input);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0 && upperAscii(name.substr(dot)) == ".WAV") return name;
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    if (name.empty()) name = "sound";
    return name + ".wav";
}

ConvertedCopies::ConvertedCopies() = default;

ConvertedCopies::~ConvertedCopies() {
    if (dir_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec); // a copy that cannot be removed is not worth a crash
}

std::string ConvertedCopies::slotFor(const std::string& input) {
    if (dir_.empty()) {
        // mkdtemp makes the folder for the current user only (mode 0700).
        std::string pattern = files::join(tempRoot(), "yowlpad-convert-XXXXXX");
        if (!::mkdtemp(pattern.data())) throw IoError::fromErrno("create", pattern, errno);
        dir_ = pattern;
    }
    // Each copy in a folder of its own: two inputs called roar.wav in different folders keep
    // their name without one replacing the other.
    const std::string sub = files::join(dir_, std::to_string(made_++));
    if (::mkdir(sub.c_str(), 0700) != 0) throw IoError::fromErrno("create", sub, errno);
    return files::join(sub, wavNameFor(input));
}

ConvertedCopies::Copy ConvertedCopies::make(const std::string& input, const Options& options,
                                            const ProgressFn& progress) {
    Copy copy;
    copy.path = slotFor(input);
    Options scratch = options;
    scratch.scratch = true;
    copy.plan = convertFile(input, copy.path, scratch, progress);
    return copy;
}

std::string ConvertedCopies::place(const std::string& input, std::string_view wav) {
    const std::string path = slotFor(input);
    files::atomicWrite(path, wav, true);
    return path;
}

Options onTheWayOptions() {
    Options options;
    options.fit = true;
    return options;
}

std::string describePlan(const Plan& plan) {
    std::string out = std::to_string(plan.bits) + "-bit " + gameready::layoutWords(plan.channels) + " at " +
                      gameready::grouped(plan.rate) + " Hz";
    if (plan.rate > 0) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f s", double(plan.frames) / plan.rate);
        out += ", ";
        out += seconds;
    }
    if (!plan.choice.empty()) out += " (" + plan.choice + ")";
    return out;
}

PreparedConversion convertPrepared(const std::string& input, const std::string& output, const Options& options,
                                   const prepare::Options& wanted, const prepare::Measure* reference,
                                   const ProgressFn& progress) {
    checkOutput(output);
    // Converted and prepared in memory: the output is written once, whole.
    const Converted converted = convertImage(input, options, progress);
    prepare::Prepared prepared = prepare::prepareImage(converted.wav, wanted, reference);
    checkOutput(output);
    const files::FolderLock lock(files::parentDir(output));
    files::atomicWrite(output, prepared.wav);
    return {converted.plan, prepared.report};
}

} // namespace yp::convert
