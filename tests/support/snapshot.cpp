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
        } else {
            // A named pipe, a device, or a link to one or to nothing: never read (a pipe would
            // wait for a writer), only told apart by what it is and where a link leads.
            std::error_code ec;
            std::string tag = "[not a file";
            if (e.is_symlink(ec)) tag += " -> " + fs::read_symlink(e.path(), ec).string();
            out[name] = tag + "]";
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
