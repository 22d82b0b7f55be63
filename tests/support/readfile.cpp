/*
 * Copies the whole stream buffer into a string; a file that could not be opened leaves the string
 * empty.
 */
#include "tests/support/readfile.hpp"

#include <fstream>
#include <sstream>

namespace yp::test {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace yp::test
