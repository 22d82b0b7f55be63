#include "cli/listing.hpp"

#include <cstdio>

namespace yp::cli {

CommandListing listForCommand(const std::string& path) {
    CommandListing out;
    try {
        out.recs = listSounds(path).recs;
    } catch (const PartialListing& e) {
        out.recs = e.sofar.recs;
        out.error = e;
    }
    return out;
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
