/*
 * Gives the engines their POSIX file layer: IoError messages that name the operation and path,
 * path helpers, and File, a descriptor with positioned reads and writes plus an append cursor of
 * its own. Each create, write, truncate, sync, delete, rename and link first passes through
 * faults::step. That step counts mutating steps, so a test can make a chosen one throw, run a hook
 * at one, or make links or reads of a chosen file fail. atomicReplace fills a TempFile, then seals
 * it and moves it over the target, in that order.
 */
#include "platform/files.hpp"

#include "platform/ascii.hpp"
#include "platform/writing.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace yp {

// The message gives the reason first, then the operation and path in brackets, as in "No such file
// or directory (open a.wav)"; each part is also kept separately.
IoError::IoError(std::string op, std::string p, std::string msg)
    : Error(msg + " (" + op + " " + p + ")"),
      operation(std::move(op)), path(std::move(p)), message(std::move(msg)) {}

IoError IoError::fromErrno(const std::string& op, const std::string& path, int err) {
    return IoError(op, path, std::error_code(err, std::generic_category()).message());
}

IoError IoError::readBeyondEnd(const std::string& path) {
    return IoError("read", path, kReadBeyondEnd);
}

namespace faults {
namespace {
// armedAt is the step that throws and hookAt the step that runs hook, each 0 when disarmed; both
// are counted in seen, which failStep, atStep and disarm reset. A non-zero linkErr is the errno
// linkFile acts on instead of linking.
int armedAt = 0;
int seen = 0;
int hookAt = 0;
std::function<void()> hook;
int linkErr = 0;


struct ReadFault {
    std::string path;
    std::int64_t from = 0;
    // The file at `path` when the fault was armed, which keeps reading well: only the file
    // written there afterwards fails.
    std::optional<std::pair<dev_t, ino_t>> before;
};

// With onlyNextWritten, the device and inode of the file now at the path are kept; when nothing is
// there yet, before stays empty and any file at the path fails.
ReadFault armedFault(const std::string& path, std::int64_t from, bool onlyNextWritten) {
    ReadFault fault{path, from, std::nullopt};
    struct stat st;
    if (onlyNextWritten && ::stat(path.c_str(), &st) == 0) fault.before = std::make_pair(st.st_dev, st.st_ino);
    return fault;
}

// Armed from the environment at the first read, so the installed program can be given a
// failing file by the end-to-end tests; failReadsFrom() and disarm() replace it.
std::optional<ReadFault>& readFault() {
    // This is built once, at the first call. The value is "path:offset", split at the last colon
    // so the path may hold colons; an empty path or a non-numeric or negative offset leaves
    // nothing armed.
    static std::optional<ReadFault> fault = []() -> std::optional<ReadFault> {
        const char* value = std::getenv("YOWLPAD_FAULT_UNREADABLE");
        if (!value) return std::nullopt;
        const std::string text = value;
        const auto colon = text.rfind(':');
        if (colon == std::string::npos || colon == 0) return std::nullopt;
        char* end = nullptr;
        const long long from = std::strtoll(text.c_str() + colon + 1, &end, 10);
        if (*end != '\0' || from < 0) return std::nullopt;
        return armedFault(text.substr(0, colon), from, true);
    }();
    return fault;
}
} // namespace
// Restarts the count, so failStep(3) makes the third mutating step from now throw; atStep shares
// this count and resets it too.
void failStep(int n) { armedAt = n; seen = 0; }
int stepsSeen() { return seen; }
void failReadsFrom(const std::string& path, std::int64_t from, bool onlyNextWritten) {
    readFault() = armedFault(path, from, onlyNextWritten);
}
void atStep(int n, std::function<void()> h) {
    hookAt = n;
    hook = std::move(h);
    seen = 0;
}
void failLinks(int err) { linkErr = err; }
int linkFault() { return linkErr; }
void disarm() {
    linkErr = 0;
    armedAt = 0;
    seen = 0;
    readFault().reset();
    hookAt = 0;
    hook = nullptr;
}
} // namespace faults

namespace faults {
// Called before every mutating step; throws when the armed step is reached.
void step(const char* op, const std::string& path) {
    ++faults::seen;
    if (faults::hookAt > 0 && faults::seen == faults::hookAt && faults::hook) {
        // The hook is taken out before it runs, so it fires once even when it makes mutating steps
        // itself. The count is restored afterwards, so those steps do not shift the armed failure.
        const auto run = std::move(faults::hook);
        faults::hook = nullptr;
        const int counted = faults::seen;
        run();
        faults::seen = counted;
    }
    // Throws as a full disk would, before the operation itself, so the failed step changes
    // nothing.
    if (faults::armedAt > 0 && faults::seen == faults::armedAt)
        throw IoError::fromErrno(op, path, ENOSPC);
}
} // namespace faults

namespace {

void mutatingStep(const char* op, const std::string& path) { faults::step(op, path); }

// True when a read of [pos, pos + n) of the file open as `fd` under `path` is to fail as the
// test asked.
bool readFails(int fd, const std::string& path, std::int64_t pos, std::size_t n) {
    const auto& fault = faults::readFault();
    // Only reads reaching the armed offset fail. With a from of 4096, 100 bytes at 4000 end at
    // 4100 and fail, while 100 bytes at 3900 end at 4000 and pass. Paths are compared as exact
    // strings.
    if (!fault || n == 0 || fault->path != path || pos + std::int64_t(n) <= fault->from) return false;
    struct stat st;
    // The file recorded at arming keeps reading; any other file at the path fails, and so does one
    // fstat cannot identify.
    return !(fault->before && ::fstat(fd, &st) == 0 && std::make_pair(st.st_dev, st.st_ino) == *fault->before);
}

bool statPath(const std::string& path, struct stat& st) {
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

namespace files {

bool exists(const std::string& path) {
    struct stat st;
    return statPath(path, st);
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return statPath(path, st) && S_ISREG(st.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return statPath(path, st) && S_ISDIR(st.st_mode);
}

std::int64_t fileSize(const std::string& path) {
    struct stat st;
    if (!statPath(path, st)) throw IoError::fromErrno("stat", path, errno);
    return st.st_size;
}

FileIdentity identityOf(const std::string& path) {
    struct stat st;
    if (!statPath(path, st)) throw IoError::fromErrno("stat", path, errno);
    // The identity is the size plus the modification time in nanoseconds, so 2 s and 5 ns give
    // 2000000005.
    return {std::int64_t(st.st_size), std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

std::vector<std::string> listDir(const std::string& dir) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) throw IoError::fromErrno("open folder", dir, errno);
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(std::move(n));
    }
    ::closedir(d);
    // Sorted bytewise, so callers see the same order whatever order readdir gives.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> findCaseInsensitive(const std::string& dir, const std::string& name) {
    // A name holding a separator could reach outside dir and an empty one names dir itself, so
    // both find nothing.
    if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
    const std::string exact = join(dir, name);
    if (exists(exact)) return exact;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return std::nullopt;
    std::vector<std::string> matches;
    while (dirent* e = ::readdir(d))
        if (equalsIgnoringCase(e->d_name, name)) matches.emplace_back(e->d_name);
    ::closedir(d);
    if (matches.empty()) return std::nullopt;
    // When only case variants exist, the bytewise smallest wins. Looking for "Sound.ffl" among
    // "sound.ffl" and "SOUND.FFL" gives "SOUND.FFL", since capitals sort first.
    std::sort(matches.begin(), matches.end());
    return join(dir, matches.front());
}

// A separator is added only when dir lacks one: "a" and "a/" both give "a/x", and an empty dir
// gives the bare name.
std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::string fileName(const std::string& path) {
    auto p = path.find_last_of('/');
    return p == std::string::npos ? path : path.substr(p + 1);
}

// Trailing separators collapse to one: "a//" gives "a/", "a" gives "a/", and "///" stays "/".
std::string withTrailingSeparator(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder != "/") folder += '/';
    return folder;
}

// The root keeps its separator: "/x.wav" gives "/", "d/x.wav" gives "d", and a bare name gives the
// empty string, which listDir and syncFolder read as the current folder.
std::string parentDir(const std::string& path) {
    auto p = path.find_last_of('/');
    if (p == std::string::npos) return "";
    if (p == 0) return "/";
    return path.substr(0, p);
}

// Only the owner's write bit counts, and a path that cannot be stat'ed is not read-only.
bool isReadOnly(const std::string& path) {
    struct stat st;
    return statPath(path, st) && (st.st_mode & S_IWUSR) == 0;
}

void setReadOnly(const std::string& path, bool readOnly) {
    struct stat st;
    if (!statPath(path, st)) throw IoError::fromErrno("stat", path, errno);
    mode_t mode = st.st_mode & 07777;
    // Setting read-only clears all three write bits, while clearing it restores only the owner's;
    // the other mode bits stay as they were.
    mode = readOnly ? (mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    if (::chmod(path.c_str(), mode) != 0) throw IoError::fromErrno("change attributes of", path, errno);
}

// The source is opened first, so a missing source fails before anything is created.
void copyFile(const std::string& from, const std::string& to, bool failIfExists) {
    File src(from, File::Mode::Read);
    if (failIfExists && exists(to)) throw IoError::fromErrno("create", to, EEXIST);
    bool created = false;
    try {
        // created is set only once this call has made the destination, so a failing later step
        // unlinks the partial copy but never a file that was already there.
        File dst(to, failIfExists ? File::Mode::CreateNew : File::Mode::Create);
        created = true;
        dst.appendRange(src, 0, src.size());
        dst.sync();
        dst.close();
    } catch (...) {
        if (created) ::unlink(to.c_str());
        throw;
    }
}

void removeFile(const std::string& path) {
    mutatingStep("delete", path);
    if (::unlink(path.c_str()) != 0) throw IoError::fromErrno("delete", path, errno);
}

void renameFile(const std::string& from, const std::string& to) {
    mutatingStep("rename", from);
    if (::rename(from.c_str(), to.c_str()) != 0) throw IoError::fromErrno("rename", from, errno);
}

bool linkFile(const std::string& from, const std::string& to) {
    mutatingStep("link", to);
    const int err = faults::linkErr != 0 ? faults::linkErr : ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    if (err == 0) return true;
    // These errors mean no hard link can be made here, as across file systems. The caller gets
    // false, and any other error throws.
    if (err == EXDEV || err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == EMLINK || err == ENOSYS)
        return false;
    throw IoError::fromErrno("link", to, err);
}

namespace {
void syncDir(const std::string& dir) {
    // Opens the folder itself and fsyncs it so that renames and creations in it reach the disk; a
    // folder that cannot be opened is skipped without an error.
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

void atomicReplace(const std::string& target, const std::function<void(File&)>& writer, bool scratch) {
    // An exception from the writer or from seal never reaches moveOver.
    TempFile tmp(target);
    writer(tmp.file());
    tmp.seal(target, scratch);
    tmp.moveOver(target);
}

void syncFolder(const std::string& dir) { syncDir(dir); }

void atomicWrite(const std::string& target, std::string_view content, bool scratch) {
    atomicReplace(target, [&](File& f) { f.append(content); }, scratch);
}

std::string readWholeFile(const std::string& path) {
    File f(path, File::Mode::Read);
    std::string out;
    char buf[65536];
    std::int64_t pos = 0;
    for (;;) {
        // readSomeAt returns short only at the end of the file, so 0 means everything has been
        // read.
        std::size_t n = f.readSomeAt(pos, buf, sizeof buf);
        if (n == 0) break;
        out.append(buf, n);
        pos += std::int64_t(n);
    }
    return out;
}

} // namespace files

File::File(const std::string& path, Mode mode) : path_(path) {
    // O_CLOEXEC keeps the descriptor out of any program this process starts.
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case Mode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    }
    // Only the creating modes count as a mutating step, and they count before the open, so an
    // armed fault stops the file from being made.
    if (mode == Mode::Create || mode == Mode::CreateNew) mutatingStep("create", path);
    // The umask narrows 0666. CreateNew fails with EEXIST on an existing file, while Create
    // empties one.
    fd_ = ::open(path.c_str(), flags, 0666);
    if (fd_ < 0) throw IoError::fromErrno(mode == Mode::Read || mode == Mode::ReadWrite ? "open" : "create", path, errno);
    struct stat st;
    // Opening a folder read-only succeeds on POSIX, so it is refused here as EISDIR.
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw IoError::fromErrno("open", path, EISDIR);
    }
}

File::~File() {
    if (fd_ >= 0) ::close(fd_);
}

// The moved-from File gets -1, so only one of the two closes the descriptor.
File::File(File&& o) noexcept : fd_(o.fd_), path_(std::move(o.path_)), appendPos_(o.appendPos_) { o.fd_ = -1; }

File& File::operator=(File&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.fd_;
        path_ = std::move(o.path_);
        appendPos_ = o.appendPos_;
        o.fd_ = -1;
    }
    return *this;
}

std::int64_t File::size() const {
    struct stat st;
    if (::fstat(fd_, &st) != 0) throw IoError::fromErrno("stat", path_, errno);
    return st.st_size;
}

// Retries after EINTR and keeps reading until it has n bytes or reaches the end of the file; a
// negative position counts as reading beyond the end.
std::size_t File::readSomeAt(std::int64_t pos, void* buf, std::size_t n) const {
    if (pos < 0) throw IoError::readBeyondEnd(path_);
    // An armed test fault fails the read as EIO before any byte is read.
    if (readFails(fd_, path_, pos, n)) throw IoError::fromErrno("read", path_, EIO);
    std::size_t done = 0;
    auto* out = static_cast<char*>(buf);
    while (done < n) {
        ssize_t r = ::pread(fd_, out + done, n - done, pos + std::int64_t(done));
        if (r < 0) {
            if (errno == EINTR) continue;
            throw IoError::fromErrno("read", path_, errno);
        }
        if (r == 0) break;
        done += std::size_t(r);
    }
    return done;
}

void File::readAt(std::int64_t pos, void* buf, std::size_t n) const {
    // A short read means the range passes the end of the file.
    if (readSomeAt(pos, buf, n) != n) throw IoError::readBeyondEnd(path_);
}

std::int32_t File::readI32At(std::int64_t pos) const {
    unsigned char b[4];
    readAt(pos, b, 4);
    return readLE32(b);
}

std::uint8_t File::readByteAt(std::int64_t pos) const {
    std::uint8_t b;
    readAt(pos, &b, 1);
    return b;
}

void File::writeAt(std::int64_t pos, const void* buf, std::size_t n) {
    mutatingStep("write", path_);
    std::size_t done = 0;
    const auto* in = static_cast<const char*>(buf);
    while (done < n) {
        ssize_t r = ::pwrite(fd_, in + done, n - done, pos + std::int64_t(done));
        if (r < 0) {
            if (errno == EINTR) continue;
            throw IoError::fromErrno("write", path_, errno);
        }
        done += std::size_t(r);
    }
}

void File::writeI32At(std::int64_t pos, std::int32_t value) {
    unsigned char b[4];
    writeLE32(b, value);
    writeAt(pos, b, 4);
}

// Writes at this object's own cursor rather than the descriptor's offset, so writeAt never moves
// the cursor.
void File::append(const void* buf, std::size_t n) {
    writeAt(appendPos_, buf, n);
    appendPos_ += std::int64_t(n);
}

void File::truncate(std::int64_t sz) {
    mutatingStep("write", path_);
    if (::ftruncate(fd_, sz) != 0) throw IoError::fromErrno("write", path_, errno);
}

void File::sync() {
    mutatingStep("write", path_);
    if (::fsync(fd_) != 0) throw IoError::fromErrno("write", path_, errno);
}

// Copies another file's permission bits onto this open descriptor.
void File::takePermissionsOf(const std::string& other) {
    struct stat st {};
    if (::stat(other.c_str(), &st) != 0) return; // nothing there yet: the new file keeps the umask's bits
    if (::fchmod(fd_, st.st_mode & 07777) != 0) throw IoError::fromErrno("write", path_, errno);
}

// fd_ is cleared before closing, so the destructor never retries a close that failed.
void File::close() {
    if (fd_ < 0) return;
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw IoError::fromErrno("close", path_, errno);
}

void File::appendRange(const File& src, std::int64_t srcPos, std::int64_t n) {
    constexpr std::size_t kBlock = 1 << 20;
    // The kernel copies between the files without passing the bytes through this process;
    // where it cannot (another file system, an old kernel), or on any error, the blocks go
    // through a buffer, which also names the failing read or write precisely.
    constexpr std::int64_t kKernelBlock = std::int64_t(1) << 26;
    // A read the tests make fail goes the buffered way, where it fails.
    while (n > 0 && srcPos >= 0 && !readFails(src.fd_, src.path_, srcPos, std::size_t(n))) {
        // Each kernel call moves at most 64 MiB and uses explicit offsets, so the descriptors' own
        // offsets stay put. 100 MiB goes as 64 and then 36 when both calls succeed.
        const std::size_t chunk = std::size_t(std::min(n, kKernelBlock));
        mutatingStep("write", path_);
        loff_t in = srcPos, out = appendPos_;
        const ssize_t r = ::copy_file_range(src.fd_, &in, fd_, &out, chunk, 0);
        // A result of 0 means the source ended early and a negative one means an error. Either way
        // the rest goes through the buffer, where a short source throws.
        if (r <= 0) break;
        // Every copy here is made to be synced: starting the disk on these bytes now lets the
        // writing overlap the rest of the copy instead of all waiting for the final fsync.
        ::sync_file_range(fd_, appendPos_, r, SYNC_FILE_RANGE_WRITE);
        srcPos += r;
        appendPos_ += r;
        n -= r;
    }
    // The buffer holds at most 1 MiB and is empty when the kernel copied everything.
    std::vector<char> buf(std::size_t(std::min<std::int64_t>(std::max<std::int64_t>(n, 0), kBlock)));
    while (n > 0) {
        const std::size_t chunk = std::size_t(std::min<std::int64_t>(n, std::int64_t(buf.size())));
        src.readAt(srcPos, buf.data(), chunk);
        append(buf.data(), chunk);
        srcPos += std::int64_t(chunk);
        n -= std::int64_t(chunk);
    }
}

// Compares in 64 KiB blocks and stops at the first block that differs. A range that passes either
// file's end throws rather than comparing false.
bool sameBytes(const File& a, std::int64_t aPos, const File& b, std::int64_t bPos, std::int64_t n) {
    constexpr std::size_t kBlock = 64 * 1024;
    std::vector<char> x(kBlock), y(kBlock);
    for (std::int64_t done = 0; done < n;) {
        const std::size_t chunk = std::size_t(std::min<std::int64_t>(std::int64_t(kBlock), n - done));
        a.readAt(aPos + done, x.data(), chunk);
        b.readAt(bPos + done, y.data(), chunk);
        if (std::memcmp(x.data(), y.data(), chunk) != 0) return false;
        done += std::int64_t(chunk);
    }
    return true;
}

std::int32_t readLE32(const unsigned char* p) {
    // The value is assembled unsigned and then cast, so the bytes FF FF FF FF read as -1.
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                                     (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24));
}

void writeLE32(unsigned char* p, std::int32_t v) {
    // The lowest byte goes first: 1 gives 01 00 00 00, and -1 gives FF FF FF FF.
    const auto u = static_cast<std::uint32_t>(v);
    p[0] = std::uint8_t(u);
    p[1] = std::uint8_t(u >> 8);
    p[2] = std::uint8_t(u >> 16);
    p[3] = std::uint8_t(u >> 24);
}

} // namespace yp
