#include "cli/listing.hpp"

#include "fastfile/commonffl.hpp"

#include <cstdio>

namespace yp::cli {

SoundListing listSounds(const std::string& path) {
    SoundListing out;
    if (commonffl::isCommonFfl(path)) {
        auto l = commonffl::readCommonFfl(path);
        out.recs = std::move(l.recs);
        out.error = std::move(l.error);
    } else {
        auto l = rffl::readFastFile(path);
        out.recs = std::move(l.recs);
        out.refusal = l.refusal;
        out.error = std::move(l.error);
    }
    return out;
}

std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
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

std::string hex8(std::int32_t offset) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(offset));
    return buf;
}

} // namespace yp::cli
