/*
 * Writes files through temporary files in the target's folder and keeps writers of one folder
 * apart. TempFile starts unnamed (O_TMPFILE) where the file system allows it, or else with an
 * exclusively created ".base.yp-<16 hex>.tmp" name. It gets a name only when one is needed, and
 * reaches its target by rename (moveOver) or by a second link (publishAs). FolderLock holds an
 * flock on the folder, shared within the process per device and inode with a use count. On first
 * taking it, it removes ".tmp" leftovers that no live process holds locked, while ".txn" files are
 * left to their transaction.
 */
#include "platform/writing.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace yp::files {

namespace {

constexpr const char* kMark = ".yp-";
constexpr const char* kEnd = ".tmp";
constexpr const char* kJournalledEnd = ".txn";
constexpr std::size_t kHexDigits = 16;

// Base "system.reg" gives ".system.reg.yp-0123456789abcdef.tmp". One generator serves all threads,
// so the mutex guards each draw.
std::string randomTemporaryName(const std::string& base, const char* end = kEnd) {
    static std::mt19937_64 rng{std::random_device{}()};
    static std::mutex guard;
    unsigned long long value;
    {
        const std::lock_guard<std::mutex> hold(guard);
        value = rng();
    }
    char hex[kHexDigits + 1];
    // %016llx always gives 16 lowercase digits, which is what hasOurPattern requires.
    std::snprintf(hex, sizeof hex, "%016llx", value);
    return "." + base + kMark + hex + end;
}

// A bare file name gives ".", so open and listDir always get a real folder.
std::string folderOf(const std::string& path) {
    const std::string dir = parentDir(path);
    return dir.empty() ? "." : dir;
}

} // namespace

namespace {

bool hasOurPattern(const std::string& name, const char* end) {
    const std::size_t tail = std::string(kMark).size() + kHexDigits + std::string(end).size();
    // The name needs the leading '.', at least one character of base, and the tail of mark, 16 hex
    // digits and end. Both the mark and each end are 4 characters long, as the compares assume.
    if (name.size() < 2 + tail || name[0] != '.') return false;
    const std::size_t at = name.size() - tail;
    if (name.compare(at, 4, kMark) != 0 || name.compare(name.size() - 4, 4, end) != 0) return false;
    for (std::size_t i = at + 4; i < at + 4 + kHexDigits; ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f'))) return false;
    return true;
}

} // namespace

bool isOurTemporaryName(const std::string& name) { return hasOurPattern(name, kEnd); }

bool isJournalledName(const std::string& name) { return hasOurPattern(name, kJournalledEnd); }

TempFile::TempFile(const std::string& target) : dir_(folderOf(target)), base_(fileName(target)) {
    faults::step("create", target);
    // Chosen before the open, so an error names a path even when the file turns out unnamed.
    path_ = join(dir_, randomTemporaryName(base_));
    // No name until the content is complete: a kill before then leaves nothing in the folder.
    int fd = ::open(dir_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0) {
        unnamed_ = true;
    } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
        // A file system without unnamed files: a name of our own, made exclusively.
        for (int tries = 0; fd < 0; ++tries) {
            fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) break;
            // Only a name clash is retried with a fresh name, up to about a hundred times. Any
            // other error throws at once.
            if (errno != EEXIST || tries > 100) throw IoError::fromErrno("create", path_, errno);
            path_ = join(dir_, randomTemporaryName(base_));
        }
    } else {
        throw IoError::fromErrno("create", path_, errno);
    }
    // Held for as long as this process has the file: a file of ours nobody holds is a leftover.
    ::flock(fd, LOCK_EX | LOCK_NB);
    file_.emplace(File(fd, path_));
}

const std::string& TempFile::named(const char* end) {
    // A file that already has a name keeps it, whatever `end` is.
    if (!unnamed_) return path_;
    path_ = join(dir_, randomTemporaryName(base_, end));
    // Linking the descriptor's /proc entry gives the unnamed file a name in the folder, retried
    // with a fresh random name on a clash.
    const std::string self = "/proc/self/fd/" + std::to_string(file_->descriptor());
    for (int tries = 0;; ++tries) {
        faults::step("create", path_);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
        if (errno != EEXIST || tries > 100) throw IoError::fromErrno("create", path_, errno);
        path_ = join(dir_, randomTemporaryName(base_, end));
    }
    unnamed_ = false;
    return path_;
}

const std::string& TempFile::nameForJournal() {
    // Calling it again returns the same ".txn" path.
    if (journalled_) return path_;
    if (unnamed_) {
        named(kJournalledEnd);
    } else {
        // Made with a name of the leftover kind: renamed, so that no writer taking the folder's
        // lock removes it while its rename is still due.
        std::string to = join(dir_, randomTemporaryName(base_, kJournalledEnd));
        for (int tries = 0;; ++tries) {
            faults::step("rename", path_);
            if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) break;
            if (errno != EEXIST || tries > 100) throw IoError::fromErrno("rename", path_, errno);
            to = join(dir_, randomTemporaryName(base_, kJournalledEnd));
        }
        path_ = to;
    }
    journalled_ = true;
    return path_;
}

void TempFile::seal(const std::string& like, bool scratch) {
    file_->takePermissionsOf(like);
    // A scratch file skips the fsync. Permissions are copied from `like` either way.
    if (!scratch) file_->sync();
}

void TempFile::moveOver(const std::string& target) {
    // The order matters. The rename comes first, then path_ is cleared so discard cannot unlink
    // what now is the target, then the folder is synced so the rename is durable, and only then is
    // the file closed.
    renameFile(named(), target);
    path_.clear();
    journalled_ = kept_ = false;
    syncFolder(folderOf(target));
    try {
        file_->close();
    } catch (const IoError&) {
        // The content was synced before the rename; closing cannot lose it any more.
    }
    file_.reset();
}

void TempFile::commitOver(const std::string& target) {
    // Syncs the content before the rename, which is what makes a failed close harmless in
    // moveOver.
    seal(target);
    moveOver(target);
}

void TempFile::publishAs(const std::string& name, bool durable) {
    faults::step("link", name);
    const int fault = faults::linkFault();
    // An unnamed file is linked straight from its descriptor under the new name; linkat fails
    // rather than replace one that exists.
    if (unnamed_ && fault == 0) {
        const std::string self = "/proc/self/fd/" + std::to_string(file_->descriptor());
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
            throw IoError::fromErrno("create", name, errno);
    } else {
        const std::string& from = named();
        // A second name made in one step never replaces what is there; where the folder
        // cannot hold one, a rename that refuses to replace does the same.
        const int err = fault != 0 ? fault : ::link(from.c_str(), name.c_str()) == 0 ? 0 : errno;
        // An existing name is never replaced and always fails as EEXIST.
        if (err == EEXIST) throw IoError::fromErrno("create", name, EEXIST);
        if (err != 0) {
            // EINVAL or ENOSYS means the rename flag is unsupported. That falls back to an
            // existence check and a plain rename; other errors throw.
            if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) != 0) {
                const int renameErr = errno;
                if (renameErr == EEXIST || (renameErr != EINVAL && renameErr != ENOSYS))
                    throw IoError::fromErrno("create", name, renameErr);
                if (exists(name)) throw IoError::fromErrno("create", name, EEXIST);
                renameFile(from, name);
            }
            // After a rename the temporary name is gone, so discard must not unlink it. After a
            // successful link, path_ stays set and discard removes the temporary name, leaving
            // only `name`.
            path_.clear();
        }
    }
    if (durable) syncFolder(folderOf(name));
    discard();
}

void TempFile::discard() noexcept {
    // Closing the descriptor is all an unnamed file needs: it vanishes with it.
    file_.reset();
    // A journalled file is its transaction's to complete or remove, even when this process
    // stops short of renaming it.
    if (!unnamed_ && !kept_ && !path_.empty()) ::unlink(path_.c_str());
    path_.clear();
    unnamed_ = journalled_ = kept_ = false;
}

std::chrono::milliseconds lockWait() {
    if (const char* value = std::getenv("YOWLPAD_LOCK_WAIT")) {
        char* end = nullptr;
        const double seconds = std::strtod(value, &end);
        // The whole value must be a number of seconds from 0 up to one day: "2.5" gives 2500 ms.
        // Anything else gives the 10 s default.
        if (end != value && *end == '\0' && seconds >= 0 && seconds < 86400)
            return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    }
    return std::chrono::seconds(10);
}

std::string busyMessage(const std::string& dir) {
    return dir + " is being changed by another Yowlpad; try again when it has finished";
}

namespace {

// fd holds the flock; users counts the FolderLocks of this process that share it.
struct HeldLock {
    int fd = -1;
    int users = 0;
};

std::mutex& locksGuard() {
    static std::mutex m;
    return m;
}

std::map<std::string, HeldLock>& heldLocks() {
    static std::map<std::string, HeldLock> held;
    return held;
}

} // namespace

FolderLock::FolderLock(const std::string& dir, std::chrono::milliseconds wait) {
    const std::string folder = dir.empty() ? "." : dir;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw IoError::fromErrno("open folder", folder, errno);
    struct stat st {};
    ::fstat(fd, &st);
    // Keyed by device and inode, so different spellings of one folder share one lock.
    key_ = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    {
        const std::lock_guard<std::mutex> hold(locksGuard());
        auto found = heldLocks().find(key_);
        // Already held in this process: the count goes up, with no waiting and no second sweep for
        // leftovers.
        if (found != heldLocks().end()) {
            ++found->second.users;
            ::close(fd);
            return;
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // Polls every 25 ms until the deadline, and a call cut short by a signal is simply
        // retried.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        if (errno == EINTR) continue;
        // A file system that keeps no locks: writers cannot be kept apart there, but the user
        // can still write.
        if (errno != EWOULDBLOCK) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            throw Refused(busyMessage(folder));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    {
        const std::lock_guard<std::mutex> hold(locksGuard());
        heldLocks()[key_] = HeldLock{fd, 1};
    }
    // Sweeps only once the lock is held, so no writer using this lock is creating files in the
    // folder at the same time.
    removeLeftovers(folder);
}

FolderLock::~FolderLock() {
    const std::lock_guard<std::mutex> hold(locksGuard());
    auto found = heldLocks().find(key_);
    if (found == heldLocks().end()) return;
    // Only the last user closes the descriptor and drops the entry.
    if (--found->second.users > 0) return;
    ::close(found->second.fd); // releases the lock
    heldLocks().erase(found);
}

int removeLeftovers(const std::string& dir) {
    int removed = 0;
    std::vector<std::string> names;
    try {
        // A folder that cannot be listed counts as having nothing to remove.
        names = listDir(dir);
    } catch (const IoError&) {
        return 0;
    }
    for (const std::string& name : names) {
        if (!isOurTemporaryName(name)) continue;
        const std::string path = join(dir, name);
        // O_NOFOLLOW skips symbolic links, and O_NONBLOCK keeps a named pipe from blocking the
        // open.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // Held by a live process (its writer), or not a plain file: not ours to remove.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    // The folder is synced only when something was removed, so the unlinks are durable.
    if (removed > 0) syncFolder(dir);
    return removed;
}

} // namespace yp::files
