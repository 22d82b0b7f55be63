#include "info/weblinks.hpp"

#include "platform/ascii.hpp"

namespace yp {

namespace {

// A scheme is a letter followed by letters, digits, '+', '-' or '.', then ':'. One letter
// alone before ':' is a drive, not a scheme.
bool hasScheme(std::string_view target) {
    const std::size_t colon = target.find(':');
    if (colon == std::string_view::npos || colon < 2) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = target[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!(letter || (i > 0 && other))) return false;
    }
    return true;
}

} // namespace

std::string shellTarget(std::string_view target) {
    if (!hasScheme(target)) {
        if (startsWithIgnoringCase(target, "www.")) return "http://" + std::string(target);
        if (startsWithIgnoringCase(target, "ftp.")) return "ftp://" + std::string(target);
    }
    return std::string(target);
}

} // namespace yp
