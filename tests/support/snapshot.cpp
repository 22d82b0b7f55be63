#include "tests/support/snapshot.hpp"

#include "platform/files.hpp"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace yp::test {

std::map<std::string, std::string> snapshotTree(const std::string& root, bool withFolders) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(e.path(), root).generic_string();
        if (e.is_directory()) {
            if (withFolders) out[name + "/"] = "";
        } else if (e.is_regular_file()) {
            out[name] = files::readWholeFile(e.path().string());
        }
    }
    return out;
}

std::vector<std::string> hostileInputs(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(fs::path(YOWLPAD_HOSTILE_DIR) / folder)) out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace yp::test
