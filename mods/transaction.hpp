#pragma once
// One change to the sounds of a game's fast files, however many files it touches, written as
// one transaction:
//  1. every sound's old and new bytes are kept in the content store (durable);
//  2. every fast file's new content is built beside it by the replace engine and sealed
//     (sound/replace.hpp: complete, checked against the game's rules, synced) under a name
//     of its own that no writer takes for a leftover;
//  3. in one database transaction: the restore point, the sounds it changes, each sound's
//     original where none is recorded yet, what the change means for the installed packs, and
//     the journal listing each rename (with each file's identity before and after);
//  4. every file is renamed over its fast file, the folder made durable;
//  5. the journal is cleared.
// Killed before 3, nothing changed (the sealed files go with the process, or as leftovers
// the next run removes); killed after 3, the next start of any command completes the renames
// (recover()). A fast file that changed since its journal was written is never renamed over:
// the change from outside stays, and shows as such.
//
// The command line holds the fast-file folder's lock (files::FolderLock) from planning to the
// end, and runs recover() under it first. A window plans without holding it (the user may look
// at the plan for a while), shows the plan's sounds, then calls carryOut with progress and
// Cancel: carryOut takes the lock itself, and refuses, writing nothing, a plan whose fast files
// or sounds changed since it was made.
#include "fastfile/listing.hpp"
#include "fastfile/wavrec.hpp"
#include "mods/library.hpp"
#include "platform/files.hpp"
#include "sound/incoming.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace yp::mods {

// Where a sound lies in a game: its fast file (the name in the fast-file folder, as on disk)
// and its line there, with its name and internal path as listed (UTF-8).
struct SoundRef {
    std::string fastFile;
    std::size_t index = 0;
    std::string name;
    std::string path;
};

// One sound to write.
struct SoundWrite {
    SoundRef sound;
    WavRec rec;                 // as listed when planned
    std::string before;         // SHA-256 of what the file holds there now
    std::string after;          // of what goes in
    // Where the new bytes come from: a WAV whose consistent image (possibly converted on the
    // way) is `after`, kept in the store as the write begins; empty when `after` is in the store.
    std::string fromWav;
};

struct FileWrite {
    std::string path;           // the fast file
    FastFileKind kind = FastFileKind::Sound;
    files::FileIdentity identity;  // when it was listed for the plan
    std::vector<SoundWrite> sounds;
};

struct Operation {
    std::int64_t game = 0;
    std::string fastFileDir;
    std::string what;           // the restore point's words: "install Marine Voices 1.2"
    std::vector<FileWrite> files;  // only files with a sound to write
    // What the change means for the installed packs, written with the restore point (`point`
    // is its row) in the same database transaction as the journal.
    std::function<void(Database& db, std::int64_t point)> record;
    // Keeps converted copies of the pack's sounds until the write is done.
    std::shared_ptr<incoming::Incoming> keepAlive;

    std::size_t soundCount() const;
};

// Bytes done of all the new files' bytes; false cancels (honoured until the journal is written).
using Progress = std::function<bool(std::int64_t done, std::int64_t total)>;

struct Written {
    bool cancelled = false;
    std::int64_t point = 0;     // the restore point's number in the game (0 when cancelled)
};

// Carries out `op` as above. Throws Refused (a file changed since it was planned, a store
// file damaged), FormatError, IoError; nothing is changed then.
Written carryOut(Library& library, const Operation& op, const Progress& progress = {});

// Completes every change whose renames were cut short, in every game folder (or only `fastFileDir`),
// holding each folder's lock while it does; then removes the journalled files no journal lists.
// Gives one line per fast file it put in place or left. Throws Refused when another writer
// holds a folder, IoError.
std::vector<std::string> recover(Library& library, const std::string& fastFileDir = {});

// The recovery every command runs first: nothing when the user has no mods database. A folder
// another Yowlpad holds is left to it (its journal may be one it is still writing), without
// waiting.
std::vector<std::string> recoverAtStart();

// Drops the oldest restore points until the store's sounds still needed fit in the store's
// limit, then removes the sounds nothing needs. Never drops what an installed pack, a recorded
// original or an unfinished journal needs. Gives the number of restore points dropped.
int prune(Library& library);

// SHA-256 of a listed sound's bytes in `file`.
std::string soundSha(const File& file, const WavRec& rec);

} // namespace yp::mods
