#pragma once
// An environment variable set for the length of a test (and for the programs it starts), then
// put back as it was: e.g. TMPDIR pointed at a test's folder to see the program's temporary
// files come and go.
#include <optional>
#include <string>

namespace yp::test {

class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

} // namespace yp::test
