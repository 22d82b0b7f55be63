#include "platform/quoting.hpp"

#include <cstdio>

namespace yp {

std::size_t utf8CharLength(std::string_view text) {
    if (text.empty()) return 0;
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80) return 1;
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range (narrower after some leads)
    if (lead >= 0xC2 && lead <= 0xDF) n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        if (lead == 0xE0) lo = 0xA0;   // no overlong forms
        if (lead == 0xED) hi = 0x9F;   // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;   // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (text.size() < n || at(1) < lo || at(1) > hi) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (at(i) < 0x80 || at(i) > 0xBF) return 0;
    return n;
}

namespace {

void appendEscaped(std::string& out, unsigned char c) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%%%02X", c);
    out += buf;
}

} // namespace

std::string escapedText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = utf8CharLength(text.substr(i));
        const auto c = static_cast<unsigned char>(text[i]);
        // U+0080..U+009F, the C1 controls, are 0xC2 0x80..0x9F in UTF-8.
        const bool c1 = n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (n == 0 || c1 || (n == 1 && (c < 0x20 || c == 0x7F || c == '%'))) {
            const std::size_t bytes = n == 0 ? 1 : n;
            for (std::size_t k = 0; k < bytes; ++k) appendEscaped(out, static_cast<unsigned char>(text[i + k]));
            i += bytes;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string quotedText(std::string_view text) {
    if (text.size() <= kQuotedBytes) return escapedText(text);
    // Cut before a character that would not fit whole, so the quote ends on a whole character.
    std::size_t cut = 0;
    while (cut < kQuotedBytes) {
        const std::size_t n = utf8CharLength(text.substr(cut));
        if (cut + (n == 0 ? 1 : n) > kQuotedBytes) break;
        cut += n == 0 ? 1 : n;
    }
    return escapedText(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

} // namespace yp
