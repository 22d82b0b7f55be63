/*
 * Holds a folder's flock lock from a separate process and tests for that lock from this one. The
 * constructor forks a child that execs flock with sleep, then polls folderLocked until the lock
 * shows. release kills the child's process group, reaps the child and polls until the lock is
 * free. folderLocked opens its own descriptor on each call, so a probe that wins the lock gives it
 * back when it closes.
 */
#include "tests/support/heldfolder.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace yp::test {

bool folderLocked(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open folder " + folder);
    // Only EWOULDBLOCK counts as held; any other flock failure reads as not held.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);  // lets go of the lock if this look took it
    return held;
}

HeldFolder::HeldFolder(std::string folder) : folder_(std::move(folder)) {
    if (folderLocked(folder_)) throw std::runtime_error(folder_ + " is locked already");
    holder_ = ::fork();
    if (holder_ < 0) throw std::runtime_error("fork failed");
    if (holder_ == 0) {
        ::setpgid(0, 0);  // its own group: the sleep it starts inherits the lock and must end with it
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
        }
        ::execlp("flock", "flock", folder_.c_str(), "sleep", "600", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setpgid(holder_, holder_);
    // Polls every 2 ms for up to 20 s. If the child has exited, flock could not run or could not
    // lock; the child is already reaped, so holder_ is cleared before throwing.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!folderLocked(folder_)) {
        int status = 0;
        if (::waitpid(holder_, &status, WNOHANG) == holder_) {
            holder_ = -1;
            throw std::runtime_error("flock ended without holding " + folder_ + " (is util-linux installed?)");
        }
        if (std::chrono::steady_clock::now() > deadline) {
            release();
            throw std::runtime_error("flock did not take " + folder_ + " within 20 s");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

HeldFolder::~HeldFolder() { release(); }

void HeldFolder::release() {
    // Does nothing a second time, since holder_ is -1 once the holder is released or reaped.
    if (holder_ < 0) return;
    ::kill(-holder_, SIGKILL);
    ::kill(holder_, SIGKILL);
    int status = 0;
    // Retries waitpid only when a signal interrupted it, so the killed child is reaped and not
    // left as a zombie.
    while (::waitpid(holder_, &status, 0) < 0 && errno == EINTR) {
    }
    // The sleep is not our child; the lock goes with the last descriptor, when it has ended.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (folderLocked(folder_) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    holder_ = -1;
}

} // namespace yp::test
