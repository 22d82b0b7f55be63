#pragma once
// Another program holding a folder's advisory lock, as a second Yowlpad writing there would:
// util-linux's `flock DIR sleep ...` takes flock(LOCK_EX) on the folder's own descriptor,
// from outside the test's process. The lock is held once the constructor returns, and is let
// go by release() or the destructor (the holder and its sleep are killed, by their group).
#include <string>
#include <sys/types.h>

namespace yp::test {

class HeldFolder {
public:
    explicit HeldFolder(std::string folder);
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // Ends the holder; the folder's lock is free once this returns.
    void release();

private:
    std::string folder_;
    pid_t holder_ = -1;
};

// Whether some process holds `folder`'s flock lock now (tried without waiting).
bool folderLocked(const std::string& folder);

} // namespace yp::test
