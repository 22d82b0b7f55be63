/*
 * Makes a uniquely named folder under the system temporary folder and builds fixture files and
 * sub-folders in it by relative name. The destructor first adds owner permissions to every entry
 * so remove_all can enter and delete them, then removes the whole tree. Both steps report errors
 * through an error_code, so destruction never throws.
 */
#include "tests/support/tempdir.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace yp::test {

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "yowlpad-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so after it succeeds tmpl holds the created
    // folder's path.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests may leave files read-only; make everything writable so it can be removed.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, std::string_view bytes) const {
    const fs::path p = fs::path(path_) / name;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Checking the stream after the write catches both a file that failed to open and a short
    // write.
    if (!out) throw std::runtime_error("cannot write fixture " + p.string());
    return p.string();
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream in(fs::path(path_) / name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string TempDir::mkdir(const std::string& name) const {
    const fs::path p = fs::path(path_) / name;
    fs::create_directories(p);
    return p.string();
}

} // namespace yp::test
