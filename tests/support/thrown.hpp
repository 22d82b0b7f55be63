#pragma once
// The message an engine call refused with, for tables of refusals: nothing when the call went
// through. An exception of another kind is let through, so the test fails on it by name.
#include <optional>
#include <string>
#include <utility>

namespace yp::test {

template <class E, class Call>
std::optional<std::string> messageThrown(Call&& call) {
    try {
        std::forward<Call>(call)();
    } catch (const E& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

} // namespace yp::test
