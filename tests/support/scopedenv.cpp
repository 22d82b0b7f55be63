/*
 * Saves the variable's earlier value, if it had one, then sets the new value; the destructor puts
 * the saved value back or unsets the variable.
 */
#include "tests/support/scopedenv.hpp"

#include <cstdlib>

namespace yp::test {

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) saved_ = old;
    ::setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (saved_)
        ::setenv(name_.c_str(), saved_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

} // namespace yp::test
