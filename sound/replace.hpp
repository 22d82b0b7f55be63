#pragma once
// The one replace engine: every change of the sounds of a fast file (an import is one change, a
// sound pack many) is written here, and nowhere else.
//
// A plan names the fast file as it was listed (path, kind, its size and time then, the listed
// sounds) and, per change, the listed sound and the incoming sound that takes its place
// (sound/incoming.hpp: read, checked and converted before the plan is written). Writing it:
//  - takes the fast-file folder's lock (platform/writing.hpp) for the whole write;
//  - refuses, writing nothing, when the fast file or an incoming sound changed since it was
//    taken (a second window, another program);
//  - builds the new file beside the old one in one pass from start to end: the bytes between
//    changed sounds and every unchanged sound copied by the kernel, each changed sound written
//    in its place, with progress and Cancel;
//  - completes it (every changed `datalength`, `datasize` and the `dataoffset` of every moved
//    sound; COMMON.FFL keeps each record's name, order and separator and gets its end marker
//    FF FF) and checks it against the game's rules;
//  - makes the one-time backup when asked to (as a second name of the old file where the folder
//    allows it), then syncs the new file and renames it over the old one in one step.
// Whenever it stops, the fast file is exactly as before or exactly the finished result, and no
// temporary file is left behind.
//
// A change to several fast files at once (a sound mod) builds each file's new content with
// build(), sealed in its temporary file beside it, before any of them is put in place; its
// transaction (mods/transaction.hpp) then renames them all.
#include "fastfile/listing.hpp"
#include "fastfile/wavrec.hpp"
#include "platform/files.hpp"
#include "platform/writing.hpp"
#include "sound/backup.hpp"
#include "sound/incoming.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace yp::replace {

// Lengths and positions are 32-bit fields: a result they cannot describe is never written.
inline constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();

struct Change {
    std::size_t index = 0;        // the sound's line in the listing
    WavRec rec;                   // the sound as listed
    const incoming::Sound* sound = nullptr; // what takes its place
};

struct Plan {
    std::string fastFilePath;
    FastFileKind kind = FastFileKind::Sound;  // from the listing
    files::FileIdentity identity;             // the fast file when it was listed
    std::vector<Change> changes;
};

// Bytes done of the new file's bytes; false cancels.
using Progress = std::function<bool(std::int64_t done, std::int64_t total)>;

struct Options {
    std::string shownName;            // the fast file as the main window shows it
    std::string backupDir;            // where the backup goes
    // Make the one-time backup just before the rename (the apply). Off: the caller made it
    // before anything else (the import, which asks before the WAV is chosen).
    bool backupBeforeRename = false;
    backup::LogSink log;              // activity-log lines: one per sound written, the backup's
    backup::ProceedQuestion askProceed; // "Cannot Backup <name> Proceed?"; unset means No
    Progress progress;
    // The refusal when the file at `path` (the fast file or a sound's) changed since it was taken.
    std::function<std::string(const std::string& path)> changedMessage;
};

enum class Outcome {
    Written,         // the fast file holds every change
    BackupDeclined,  // the backup failed and the answer was No: nothing changed
    Cancelled,       // stopped through progress: nothing changed
};

struct Result {
    Outcome outcome = Outcome::Written;
    backup::BackupResult backup;      // when the backup was made here
};

// "<path> changed after it was read: nothing was written. Open it again."
std::string changedSinceRead(const std::string& path);

// Builds the new file of `plan` beside the fast file: every change in place, every field
// completed, checked against the game's rules, with the fast file's permissions, synced. Nothing
// is put in place: the caller holds the fast-file folder's lock (files::FolderLock) from before
// the plan was made until the file is renamed, and renames it (TempFile::moveOver). Nothing
// comes back when it was cancelled through options.progress. Throws as write() does; the
// temporary file is then gone. options.backupBeforeRename is not looked at: a backup is the
// caller's to make.
std::unique_ptr<files::TempFile> build(const Plan& plan, const Options& options);

// Writes `plan`. Throws Refused (a changed file, another writer holding the folder),
// FormatError for a fast file whose fields do not describe its bytes, IoError for a failed read
// or write (EFBIG for a result the 32-bit fields cannot hold); the fast file is then as it was.
Result write(const Plan& plan, const Options& options);

} // namespace yp::replace
