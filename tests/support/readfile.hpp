#pragma once
// A whole file's bytes, as the tests read what a program left on disk; empty when it cannot be
// read, so a missing file fails the comparison that follows rather than the test's set-up.
#include <string>

namespace yp::test {

std::string readFile(const std::string& path);

} // namespace yp::test
