#include "cli/commands.hpp"

namespace yp::cli {
std::vector<CommandAdder>& registry() {
    static std::vector<CommandAdder> adders;
    return adders;
}
} // namespace yp::cli
