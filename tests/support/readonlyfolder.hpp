#pragma once
// A folder that takes no new entry, for tests of writes that must fail cleanly: write
// permission off, and for root (which ignores it) the immutable attribute; where the file
// system has no such attribute, the thread keeps to permission bits as an ordinary user
// does while the folder is read-only (AsOrdinaryUser). Undone by the destructor so the
// test's folder can be removed.
#include "tests/support/ordinaryuser.hpp"

#include <memory>
#include <string>

namespace yp::test {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string dir);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // False when nothing here can stop this process from writing (root where neither the
    // immutable attribute nor putting its capabilities aside is allowed).
    bool effective() const;

private:
    std::string dir_;
    bool immutable_ = false;
    std::unique_ptr<AsOrdinaryUser> user_;
};

} // namespace yp::test
