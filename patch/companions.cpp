#include "patch/companions.hpp"

#include "platform/error.hpp"
#include "platform/registry.hpp"

namespace yp {

std::string companionExecutable(const std::string& folderValue, const CompanionTool& tool) {
    return folderValue + tool.executable;
}

std::optional<std::string> findCompanion(Registry& registry, const CompanionTool& tool) {
    try {
        if (!registry.openKey(tool.key)) return std::nullopt;
        return companionExecutable(registry.readString(tool.key, kCompanionPathValue).value_or(""), tool);
    } catch (const Error&) {
        // A store that cannot be read holds no tool's key: the tool counts as not installed.
        return std::nullopt;
    }
}

} // namespace yp
