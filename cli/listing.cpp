#include "cli/listing.hpp"

#include <cstdio>
#include <iostream>

namespace yp::cli {

std::optional<CommandListing> listForCommand(const std::string& path) {
    CommandListing out;
    try {
        out.recs = listSounds(path).recs;
    } catch (const PartialListing& e) {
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

std::string textField(std::string_view latin1) {
    std::string kept;
    kept.reserve(latin1.size());
    for (unsigned char c : latin1) {
        if (c < 0x20 || c == '%' || (c >= 0x7F && c <= 0x9F)) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            kept += buf;
        } else {
            kept += char(c);
        }
    }
    return latin1ToUtf8(kept);
}

std::string jsonString(std::string_view utf8) {
    std::string out = "\"";
    for (unsigned char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

} // namespace yp::cli
