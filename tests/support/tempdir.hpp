#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it when the
// test ends. Fixture builders write their game folders, fast files and WAVs into it.
#include <string>
#include <string_view>

namespace yp::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes `bytes` to `name` (creating sub-folders) and returns the full path.
    std::string write(const std::string& name, std::string_view bytes) const;
    std::string read(const std::string& name) const;
    std::string mkdir(const std::string& name) const;

private:
    std::string path_;
};

} // namespace yp::test
