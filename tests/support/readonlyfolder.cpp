/*
 * Makes a path read-only for a test's lifetime. It chmods the path to the locked mode and, as
 * root, also sets the immutable flag. When that flag cannot be set, it falls back to an
 * AsOrdinaryUser. The destructor clears the flag and chmods the path to the unlocked mode.
 */
#include "tests/support/readonlyfolder.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace yp::test {

namespace {

bool setImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    // Reads the inode flags and writes them back with only the immutable bit changed; the result
    // is false if either ioctl fails.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace

ReadOnlyEntry::ReadOnlyEntry(std::string path, mode_t locked, mode_t unlocked)
    : path_(std::move(path)), unlocked_(unlocked) {
    ::chmod(path_.c_str(), locked);
    if (::geteuid() == 0) immutable_ = setImmutable(path_, true);
    if (!immutable_) user_ = std::make_unique<AsOrdinaryUser>();
}

ReadOnlyEntry::~ReadOnlyEntry() {
    if (immutable_) setImmutable(path_, false);
    ::chmod(path_.c_str(), unlocked_);
}

// user_ is created whenever immutable_ is false, so this dereference always has an object.
bool ReadOnlyEntry::effective() const { return immutable_ || user_->effective(); }

} // namespace yp::test
