#pragma once
// The program's only door to the disk. Engines read and write the user's files through
// these helpers so that every failure becomes an IoError with a name and a cause, and so
// that no file of the user's is ever rewritten in place.

#include "platform/error.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace yp {

class File;
namespace files { class TempFile; }

// A failed read, write, create, delete or rename. `message` is the system's description
// of the error ("Read beyond end of file" for a short read).
struct IoError : Error {
    IoError(std::string operation, std::string path, std::string message);
    static IoError fromErrno(const std::string& operation, const std::string& path, int err);
    static IoError readBeyondEnd(const std::string& path);

    std::string operation;
    std::string path;
    std::string message;
};

inline constexpr const char* kReadBeyondEnd = "Read beyond end of file";

namespace files {

bool exists(const std::string& path);          // any kind of entry
bool isRegularFile(const std::string& path);
bool isDirectory(const std::string& path);
std::int64_t fileSize(const std::string& path); // throws IoError

// What tells one state of a file from another without reading it: its size and the time of
// its last change, to the nanosecond. A file written, replaced or restored since the identity
// was taken has another identity.
struct FileIdentity {
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};
FileIdentity identityOf(const std::string& path); // throws IoError

// Looks up `name` in `dir` without regard to case. An exact match wins; otherwise the
// first entry (in sorted order) whose name matches case-insensitively. Returns the full
// path of the entry found, or nothing.
std::optional<std::string> findCaseInsensitive(const std::string& dir, const std::string& name);

// Joins a folder and a name with exactly one '/'.
std::string join(const std::string& dir, const std::string& name);
std::string fileName(const std::string& path);   // part after the last '/'
std::string parentDir(const std::string& path);  // part before the last '/' ("" for none)
std::string withTrailingSeparator(std::string folder); // `folder` with exactly one trailing '/'

// The read-only attribute, as the owner's write permission bit.
bool isReadOnly(const std::string& path);
void setReadOnly(const std::string& path, bool readOnly); // throws IoError

// Copies `from` to `to`. With failIfExists an existing target is an error (EEXIST) and is
// left alone. Copies in large blocks and fsyncs the result.
void copyFile(const std::string& from, const std::string& to, bool failIfExists);

void removeFile(const std::string& path);                         // throws IoError
void renameFile(const std::string& from, const std::string& to);  // throws IoError, atomic on one fs
// Gives the file at `from` the second name `to` (a hard link: no byte is copied, and the name
// keeps the old bytes once `from` is replaced by a rename). False, with nothing made, when the
// folder cannot hold such a name (another file system, one without links, too many links):
// a copy is the way there. Throws IoError for any other failure; an existing `to` (EEXIST) is
// left alone.
bool linkFile(const std::string& from, const std::string& to);
// Makes the folder's entries (a rename, a new file) durable; best effort, never throws.
void syncFolder(const std::string& dir);

// Writes a whole file safely: `writer` fills a temporary file in the target's folder, which
// is then fsynced and renamed over `target`. Should the writer or any step fail, the
// temporary file is removed and the target is left exactly as it was.
// A `scratch` target (a private copy read back by this process and removed) is not synced.
void atomicReplace(const std::string& target, const std::function<void(File&)>& writer, bool scratch = false);
void atomicWrite(const std::string& target, std::string_view content, bool scratch = false);

std::string readWholeFile(const std::string& path);  // for small text files only
std::vector<std::string> listDir(const std::string& dir); // names, sorted; throws IoError

} // namespace files

// An open file read and written in blocks at explicit positions. Closed by the destructor.
class File {
public:
    enum class Mode { Read, ReadWrite, Create /* create or truncate, read-write */, CreateNew /* fails if it exists */ };
    File(const std::string& path, Mode mode);
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    const std::string& path() const { return path_; }
    std::int64_t size() const;

    // Reads exactly `n` bytes at `pos`; a short read throws IoError "Read beyond end of file".
    void readAt(std::int64_t pos, void* buf, std::size_t n) const;
    // Reads up to `n` bytes at `pos`; returns how many were read (0 at the end).
    std::size_t readSomeAt(std::int64_t pos, void* buf, std::size_t n) const;
    std::int32_t readI32At(std::int64_t pos) const;   // little-endian
    std::uint8_t readByteAt(std::int64_t pos) const;

    void writeAt(std::int64_t pos, const void* buf, std::size_t n);
    void writeI32At(std::int64_t pos, std::int32_t value); // little-endian
    // Appends at the current end of what has been written by append().
    void append(const void* buf, std::size_t n);
    void append(std::string_view bytes) { append(bytes.data(), bytes.size()); }
    void truncate(std::int64_t size);
    void sync();
    void close(); // closes now, reporting a failure as IoError
    // Gives this file the permission bits of the file at `other`, if there is one. A file
    // written anew and renamed over a user's file must not open up what the user had closed.
    void takePermissionsOf(const std::string& other);

    // Copies `n` bytes from `src` at `srcPos` to the end of this file, in large blocks.
    void appendRange(const File& src, std::int64_t srcPos, std::int64_t n);

    int descriptor() const { return fd_; }

private:
    friend class files::TempFile;
    File(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

    int fd_ = -1;
    std::string path_;
    std::int64_t appendPos_ = 0;
};

// For the readers that report a failed read in their result rather than throw it: runs `read`
// on the file at `path` opened for reading, and gives a `Result` holding only the IoError in
// `error` when the file cannot be opened (or `read` throws one).
template <class Result, class Read>
Result readOpenedFile(const std::string& path, Read&& read) {
    try {
        const File file(path, File::Mode::Read);
        return read(file);
    } catch (const IoError& e) {
        Result out;
        out.error = e;
        return out;
    }
}

// Fault injection for tests: when armed with n > 0, the n-th mutating step from now
// (a write, append, truncate, sync, rename, link, copy block or remove) fails with ENOSPC, as a
// full disk would. Lets tests prove that every step of an operation leaves the user's
// file whole. Disarmed (0) in normal runs.
//
// Reads can be made to fail as well, as a failing disk would: once failReadsFrom(path, from)
// is armed, every read of the file at `path` (as the program names it) that touches byte
// `from` or any later byte fails with EIO; the bytes before stay readable. With
// onlyNextWritten, the file there now keeps reading well and only the one written there next
// fails (a save whose read-back fails). Window tests arm it directly. For the end-to-end
// tests, which start the installed program, it is armed from the environment variable
// YOWLPAD_FAULT_UNREADABLE="PATH:FROM", for the next file written at PATH; that variable
// exists for the tests only and is never set in normal runs.
namespace faults {
void failStep(int n);
int stepsSeen();      // mutating steps counted since the last failStep() or atStep()
void failReadsFrom(const std::string& path, std::int64_t from, bool onlyNextWritten = false);
// Runs `hook` just before the n-th mutating step from now, which then goes ahead: lets a test
// change the disk between two steps of an operation (a file removed half-way). Steps the hook
// itself takes are not counted.
void atStep(int n, std::function<void()> hook);
// Every link made from now fails with `err` (EXDEV: another file system; EPERM: a file system
// without links), as on a folder where links cannot be made; 0 lets them work again.
void failLinks(int err);
void disarm();        // every kind of fault, and a hook not yet run
// Counts one mutating step of `op` on `path`, failing it when it is the armed one. Every
// writer of the platform layer calls it before a step that changes the disk.
void step(const char* op, const std::string& path);
// The error an armed link fault gives (0 when none is armed).
int linkFault();
} // namespace faults

// Whether `n` bytes of `a` at `aPos` equal `n` bytes of `b` at `bPos`, read in blocks (never
// whole). Throws IoError when either range cannot be read.
bool sameBytes(const File& a, std::int64_t aPos, const File& b, std::int64_t bPos, std::int64_t n);

// Little-endian helpers for bytes already in memory.
std::int32_t readLE32(const unsigned char* p);
void writeLE32(unsigned char* p, std::int32_t v);

} // namespace yp
