#include "tests/support/ci.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace yp::test {

bool underCi() {
    const char* value = std::getenv("CI");
    if (!value) return false;
    std::string v(value);
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return !v.empty() && v != "0" && v != "false";
}

} // namespace yp::test
