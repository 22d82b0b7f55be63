/*
 * Shared helpers for the fast-file commands: listing with partial results kept, finding a sound by
 * index or name, choosing a backup folder, answering the proceed question, and escaping names for
 * text and JSON output.
 */
#include "cli/listing.hpp"

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

namespace yp::cli {

std::optional<CommandListing> listForCommand(const std::string& path) {
    CommandListing out;
    try {
        out.recs = listSounds(path).recs;
    } catch (const PartialListing& e) {
        // A read that fails partway still yields the sounds read before the failure, and the error
        // is kept for the command to report.
        out.recs = e.sofar.recs;
        out.error = e;
    } catch (const FastFileRefused& e) {
        std::cerr << e.what() << '\n';
        return std::nullopt;
    }
    return out;
}

namespace {

bool isIndex(const std::string& s) {
    // Nine digits at most means stoul cannot overflow, and "007" is taken as index 7.
    return !s.empty() && s.size() <= 9 && s.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

std::optional<std::size_t> findSound(const std::vector<WavRec>& recs, const std::string& wanted) {
    if (isIndex(wanted)) {
        const auto index = std::stoul(wanted);
        if (index < recs.size()) return index;
        return std::nullopt;
    }
    for (std::size_t i = 0; i < recs.size(); ++i)
        if (latin1ToUtf8(recs[i].name) == wanted) return i;
    return std::nullopt;
}

std::string backupFolder(const std::string& fastFile, const std::string& given) {
    if (!given.empty()) return given;
    const std::string dir = files::parentDir(fastFile);
    return dir.empty() ? "." : dir;
}

bool answerProceed(const std::string& question, bool yes) {
    std::cerr << question << (yes ? " Yes\n" : " No (--yes answers Yes)\n");
    return yes;
}

std::string textField(std::string_view latin1) {
    std::string kept;
    kept.reserve(latin1.size());
    for (unsigned char c : latin1) {
        // A tab 0x09 becomes "%09" and '%' becomes "%25", while 0xE9 stays a single byte until the
        // UTF-8 conversion.
        if (c < 0x20 || c == '%' || (c >= 0x7F && c <= 0x9F)) {
            // The four bytes hold '%', two hex digits and the terminating NUL.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            kept += buf;
        } else {
            kept += char(c);
        }
    }
    return latin1ToUtf8(kept);
}

void printJson(const nlohmann::ordered_json& json) {
    // Every character beyond ASCII as \u escapes: a C1 control in a name (U+009B starts a
    // terminal's control sequence) reaches no terminal, and the output is plain ASCII JSON.
    std::cout << json.dump(2, ' ', true, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

} // namespace yp::cli
