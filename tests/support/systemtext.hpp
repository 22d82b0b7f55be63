#pragma once
// What the system says for an error number, as the program quotes it in its messages
// (std::error_code's message): expected texts are built from it, not copied from one machine.
#include <string>
#include <system_error>

namespace yp::test {

inline std::string systemText(int err) { return std::error_code(err, std::generic_category()).message(); }

} // namespace yp::test
