#pragma once
// A folder that takes no new entry, or a file that cannot be opened for writing, for tests of
// writes that must fail cleanly: write permission off, and for root (which ignores it) the
// immutable attribute; where the file system has no such attribute, the thread keeps to
// permission bits as an ordinary user does while the entry is read-only (AsOrdinaryUser).
// Undone by the destructor so the test's folder can be removed.
#include "tests/support/ordinaryuser.hpp"

#include <memory>
#include <string>
#include <sys/types.h>

namespace yp::test {

class ReadOnlyEntry {
public:
    ReadOnlyEntry(const ReadOnlyEntry&) = delete;
    ReadOnlyEntry& operator=(const ReadOnlyEntry&) = delete;

    // False when nothing here can stop this process from writing (root where neither the
    // immutable attribute nor putting its capabilities aside is allowed).
    bool effective() const;

protected:
    ReadOnlyEntry(std::string path, mode_t locked, mode_t unlocked);
    ~ReadOnlyEntry();

private:
    std::string path_;
    mode_t unlocked_;
    bool immutable_ = false;
    std::unique_ptr<AsOrdinaryUser> user_;
};

class ReadOnlyFolder : public ReadOnlyEntry {
public:
    explicit ReadOnlyFolder(std::string dir) : ReadOnlyEntry(std::move(dir), 0555, 0755) {}
};

class ReadOnlyFile : public ReadOnlyEntry {
public:
    explicit ReadOnlyFile(std::string path) : ReadOnlyEntry(std::move(path), 0444, 0644) {}
};

} // namespace yp::test
