#pragma once
// A folder that takes no new entry, for tests of writes that must fail cleanly: write
// permission off, and for root (which ignores it) the immutable attribute. Undone by the
// destructor so the test's folder can be removed.
#include <string>

namespace yp::test {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string dir);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // False when nothing here can stop this process from writing (root on a file system
    // without the immutable attribute).
    bool effective() const;

private:
    std::string dir_;
    bool immutable_ = false;
};

// A file this process may read but not open for writing, in the same way: write permission
// off, and for root the immutable attribute.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(std::string path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool effective() const;

private:
    std::string path_;
    bool immutable_ = false;
};

} // namespace yp::test
