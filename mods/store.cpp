/*
 * Keeps content-addressed files under folder/<first two hex digits>/<hash>. put and putImage hash
 * the source first and return at once when a file with that hash and size is already kept.
 * Otherwise keep writes a temporary file in the store folder, hashes what was actually written,
 * and publishes it under that name. While deferral is on, new files are published without their
 * own flush, and sync() later flushes the whole file system once with syncfs. checked, all, size,
 * sizeOf and remove read or drop kept files by hash.
 */
#include "mods/store.hpp"

#include "mods/sha256.hpp"
#include "platform/writing.hpp"

#include <filesystem>
#include <fcntl.h>
#include <unistd.h>
#include <system_error>

namespace yp::mods {

namespace {

void makeFolder(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // create_directories succeeds when the folder already exists; the isDirectory check also
    // catches a plain file of that name, reported as "Not a directory".
    if (ec || !files::isDirectory(dir)) throw IoError("create", dir, ec ? ec.message() : "Not a directory");
}

} // namespace

Store::Store(std::string folder) : folder_(std::move(folder)) {}

std::string Store::pathOf(const std::string& sha) const {
    // For example, a hash beginning "1f3a" maps to folder/1f/1f3a….
    return files::join(files::join(folder_, sha.substr(0, 2)), sha);
}

// The hash is validated first, so a malformed string never becomes a path to test.
bool Store::has(const std::string& sha) const { return isSha256(sha) && files::isRegularFile(pathOf(sha)); }

namespace {

// Writes the bytes `fill` appends into a new file of the store, then gives it its hash's name.
template <class Fill>
std::string keep(const std::string& folder, bool durable, Fill&& fill) {
    makeFolder(folder);
    // Created in the store's top folder, on the same file system as the final name, so publishing
    // can be a rename.
    files::TempFile tmp(files::join(folder, "sound"));
    fill(tmp.file());
    const std::int64_t size = tmp.file().size();
    // The name comes from the bytes written, not from the hash the caller computed beforehand.
    const std::string sha = sha256Of(tmp.file(), 0, size);
    const std::string dir = files::join(folder, sha.substr(0, 2));
    const std::string path = files::join(dir, sha);
    // Same name and same size already there: nothing is published, and the existing file's hash is
    // returned.
    if (files::isRegularFile(path) && files::fileSize(path) == size) return sha;
    makeFolder(dir);
    // When durable, the file is sealed and then published durably; when deferred, both flushes are
    // left to sync().
    if (durable) tmp.seal("");
    try {
        tmp.publishAs(path, durable);
    } catch (const IoError& e) {
        // Kept meanwhile by another run: the same bytes under the same name. Anything else of
        // that name (a file cut short by a damaged disk) is replaced by the whole bytes.
        if (!files::isRegularFile(path) || files::fileSize(path) != size) throw;
    }
    return sha;
}

} // namespace

std::string Store::put(const File& file, std::int64_t offset, std::int64_t length) {
    const std::string sha = sha256Of(file, offset, length);
    // When the bytes are already kept, the source is only read once, to hash it, and nothing is
    // written.
    if (has(sha) && sizeOf(sha) == length) return sha;
    // Remembers that at least one file was kept without a flush, so that sync() has work to do.
    unsynced_ = unsynced_ || deferred_;
    return keep(folder_, !deferred_, [&](File& out) { out.appendRange(file, offset, length); });
}

std::string Store::putImage(const File& wav, const wavimage::WavImage& image) {
    const std::string sha = sha256OfImage(wav, image);
    if (has(sha) && sizeOf(sha) == image.length) return sha;
    unsynced_ = unsynced_ || deferred_;
    return keep(folder_, !deferred_, [&](File& out) { wavimage::appendImage(out, wav, image); });
}

void Store::sync() {
    // Deferral ends even when there is nothing to flush.
    deferred_ = false;
    if (!unsynced_) return;
    // One flush of the file system the store is on: every sound written, and its name.
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw IoError::fromErrno("sync", folder_, errno);
    const int rc = ::syncfs(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0) throw IoError::fromErrno("sync", folder_, err);
    // Cleared only on success, so a failed sync still leaves the work pending for a later call.
    unsynced_ = false;
}

std::string Store::checked(const std::string& sha) const {
    const std::string path = pathOf(sha);
    // A malformed hash and a missing file are refused the same way.
    if (!isSha256(sha) || !files::isRegularFile(path))
        throw Refused("The sound " + shortHash(sha) + " is missing from Yowlpad's store " + folder_ +
                      ": nothing was written.");
    const File file(path, File::Mode::Read);
    // Every check rehashes the whole file, so its cost grows with the sound's size.
    if (sha256Of(file, 0, file.size()) != sha)
        throw Refused("The sound " + shortHash(sha) + " in Yowlpad's store " + folder_ +
                      " is damaged (its bytes no longer hash to its name): nothing was written.");
    return path;
}

std::vector<std::string> Store::all() const {
    std::vector<std::string> out;
    if (!files::isDirectory(folder_)) return out;
    for (const std::string& shard : files::listDir(folder_)) {
        const std::string dir = files::join(folder_, shard);
        // Only two-character subfolders are scanned, and only valid hashes that begin with their
        // folder's name are listed, so temporary files in the top folder and stray names are left
        // out.
        if (shard.size() != 2 || !files::isDirectory(dir)) continue;
        for (const std::string& name : files::listDir(dir))
            if (isSha256(name) && name.compare(0, 2, shard) == 0 && files::isRegularFile(files::join(dir, name)))
                out.push_back(name);
    }
    return out;
}

std::int64_t Store::size() const {
    std::int64_t total = 0;
    // A file that vanished after the listing adds 0.
    for (const std::string& sha : all()) total += sizeOf(sha);
    return total;
}

std::int64_t Store::sizeOf(const std::string& sha) const {
    try {
        // Any IoError while checking or sizing the file gives 0 rather than throwing.
        return files::isRegularFile(pathOf(sha)) ? files::fileSize(pathOf(sha)) : 0;
    } catch (const IoError&) {
        return 0;
    }
}

void Store::remove(const std::string& sha) noexcept {
    // Malformed hashes are ignored and unlink's result is discarded, which keeps the noexcept
    // promise.
    if (isSha256(sha)) ::unlink(pathOf(sha).c_str());
}

} // namespace yp::mods
