#pragma once
// How every write of a user's file is made safe against a kill at any moment and against a
// second writer.
//
// TempFile: the new content is written into a file of its own beside the target. Where the
// file system allows it, that file has no name at all until it is complete (O_TMPFILE): a kill
// while it is written leaves nothing behind. It is given a unique name, made exclusively
// (never an existing file), only to be renamed over the target or linked into place. While the
// process holds it, the file is locked, so a later write in the folder can tell a file of a
// killed run (removed) from one still being written (left alone).
//
// FolderLock: one writer at a time in a folder. An advisory lock on the folder's own
// descriptor (flock): no lock file is left in the user's folder, and the kernel releases it
// when the process dies, however it dies. A second writer waits for it a while, then is
// refused with a clear message and writes nothing. Taking it also removes what killed runs
// left in the folder. Reading needs no lock.
#include "platform/error.hpp"
#include "platform/files.hpp"

#include <chrono>
#include <optional>
#include <string>

namespace yp::files {

// The name a temporary file of ours carries beside `target`: ".<target name>.yp-<16 hex>.tmp".
bool isOurTemporaryName(const std::string& name);
// The name of a finished new file that a transaction's journal lists before it is renamed into
// place: ".<target name>.yp-<16 hex>.txn". Taking a folder's lock never removes such a file (its
// rename may still be due after a crash); the transaction that wrote it completes or removes it.
bool isJournalledName(const std::string& name);

class TempFile {
public:
    // A new, empty file for the content of `target`, in the target's folder. Throws IoError.
    explicit TempFile(const std::string& target);
    ~TempFile() { discard(); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    File& file() { return *file_; }

    // Gives the finished file the permissions of `like` (when there is such a file) and syncs it,
    // unless it is `scratch`: a private copy the process reads back and removes, which no crash
    // can leave anywhere a user would look.
    void seal(const std::string& like, bool scratch = false);
    // Moves the sealed file over `target` in one step, then makes the rename durable.
    void moveOver(const std::string& target);
    // seal(target), then moveOver(target).
    void commitOver(const std::string& target);
    // Gives the sealed file its journalled name (isJournalledName) in the target's folder and
    // gives that path. The caller makes the folder durable (syncFolder) before it records the
    // name in a journal.
    const std::string& nameForJournal();
    // The journal naming this file is durable: from now on the file outlives this object (and
    // this process) until moveOver() puts it in place or its transaction removes it.
    void keepForJournal() { kept_ = true; }
    // Puts the sealed file in place as `name`, which must not exist: an existing file of that
    // name is never replaced (IoError EEXIST). The name holds the whole content or nothing.
    // Unless `durable` is off (the caller makes many files durable at once), the folder is synced.
    void publishAs(const std::string& name, bool durable = true);
    // Removes the file; nothing is left of it.
    void discard() noexcept;

private:
    // Gives the unnamed file its unique name in the folder, ending in `end`; the path of that name.
    const std::string& named(const char* end = ".tmp");

    std::string dir_;
    std::string base_;          // the target's file name
    std::string path_;          // its unique name, once it has one
    std::optional<File> file_;
    bool unnamed_ = false;      // made with O_TMPFILE and not yet named
    bool journalled_ = false;   // named for a journal
    bool kept_ = false;         // listed in a durable journal: never removed by this object
};

// How long a writer waits for another to finish: $YOWLPAD_LOCK_WAIT seconds (fractions
// allowed), else 10 seconds.
std::chrono::milliseconds lockWait();

// The refusal when another writer holds `dir`.
std::string busyMessage(const std::string& dir);

class FolderLock {
public:
    // Takes the lock on `dir` (waiting up to `wait` for another writer), then removes the
    // temporary files of killed runs there. Throws Refused (busyMessage) when the wait runs
    // out, IoError when the folder cannot be opened. Within one process the lock is shared:
    // taking it again on a folder already held succeeds at once.
    explicit FolderLock(const std::string& dir, std::chrono::milliseconds wait = lockWait());
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    std::string key_;
};

// Removes the temporary files of ours in `dir` that no live process holds. A file of any other
// name is never touched. Gives how many were removed; never throws.
int removeLeftovers(const std::string& dir);

} // namespace yp::files
