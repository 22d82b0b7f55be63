#include "cli/commands.hpp"

#include "platform/files.hpp"

#include <exception>
#include <iostream>

namespace yp::cli {

std::vector<CommandAdder>& registry() {
    static std::vector<CommandAdder> adders;
    return adders;
}

int reportError(const Error& e, int formatErrorExit) {
    std::cerr << e.what() << '\n';
    // A message that stands for its cause (a restore that could not copy) is followed by the
    // cause, which decides the exit code.
    try {
        std::rethrow_if_nested(e);
    } catch (const Error& cause) {
        return reportError(cause, formatErrorExit);
    }
    if (dynamic_cast<const Refused*>(&e)) return kExitRefused;
    if (dynamic_cast<const FormatError*>(&e)) return formatErrorExit;
    return kExitIoError;
}

} // namespace yp::cli
