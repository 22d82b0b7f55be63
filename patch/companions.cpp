#include "patch/companions.hpp"

namespace yp {

std::string CompanionExecutable(const std::string& folderValue, const CompanionTool& tool) {
    return folderValue + tool.executable;
}

} // namespace yp
