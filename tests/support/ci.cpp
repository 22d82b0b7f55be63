/*
 * Reads CI, lowercased, treating unset, empty, "0" and "false" in any case as not CI.
 */
#include "tests/support/ci.hpp"

#include "platform/ascii.hpp"

#include <cstdlib>
#include <string>

namespace yp::test {

bool underCi() {
    const char* value = std::getenv("CI");
    if (!value) return false;
    const std::string v = lowerAscii(value);
    return !v.empty() && v != "0" && v != "false";
}

} // namespace yp::test
