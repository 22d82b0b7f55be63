#pragma once
// Applying a sound pack (sound/packfolder.hpp) to a fast file: every sound whose WAV in the
// folder differs from the one in the fast file is replaced, in one pass over the fast file, with
// one backup and one atomic replace.
//
// Matching: through the folder's pack.json when it has one (each entry's index, name and internal
// path must name that sound of the fast file), else by file name: the names extractAll would
// have written for the file's sounds, compared without regard to case. Files in the folder other
// than .wav files and pack.json are left alone; a .wav that matches no sound is refused.
//
// A pack WAV goes in as every incoming sound does (sound/incoming.hpp): its consistent image. A
// sound is unchanged when that image equals the sound's bytes in the fast file. A WAV the game
// would not play is refused, unless the apply converts it on the way.
//
// The plan is written by the replace engine (sound/replace.hpp), which makes the one-time backup
// just before the rename, as a second name of the old file where the folder allows it, so no
// byte is copied twice.
#include "fastfile/listing.hpp"
#include "platform/error.hpp"
#include "platform/files.hpp"
#include "sound/backup.hpp"
#include "sound/gameready.hpp"
#include "sound/prepare.hpp"
#include "sound/packfolder.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace yp::pack {

struct PlannedChange {
    std::size_t index = 0;        // the sound's line in the listing
    WavRec listed;                // that sound as listed when planned
    std::string name;             // as listed (Latin-1 bytes, as in the file)
    std::string path;             // internal path (Latin-1)
    std::string wavPath;          // the pack's WAV file
    std::int64_t oldLength = 0;   // the sound's length in the fast file
    std::int64_t newLength = 0;   // the WAV's consistent image, as it would go in unconverted
    gameready::Verdict verdict;   // whether the game plays the pack's WAV
    files::FileIdentity wavIdentity; // the pack's WAV when planned; a change since refuses the apply
};

struct ApplyPlan {
    std::string fastFilePath;
    std::string packDir;                // the pack's folder, as given
    FastFileKind kind = FastFileKind::Sound;
    files::FileIdentity identity;       // the fast file when planned; a change since refuses the apply
    bool fromManifest = false;          // matched through pack.json
    std::vector<PlannedChange> changes; // in index order
    std::size_t unchanged = 0;          // pack WAVs equal to their sound

    bool anyUnready() const;
};

// Works out what applying the pack in `dir` to the fast file at `fflPath` would change; reads,
// writes nothing. Throws Refused naming what is wrong with the pack (a manifest or a .wav naming
// sounds the file does not have, a manifest written for another fast file), FormatError naming a
// pack file that is not a whole WAV, FastFileRefused / IoError as listSounds does, IoError for an
// unreadable pack file.
ApplyPlan planApply(const std::string& fflPath, const std::string& dir);

struct ApplyOptions {
    std::string shownName;          // the fast file as the main window shows it (for the backup)
    std::string fastFileDir;        // where the backup goes
    bool convert = false;           // convert sounds the game would not play; else refuse them
    prepare::Options prepare;       // how each sound is prepared; matching takes the sound it replaces
    backup::LogSink log;            // activity-log lines: the backup's, one per sound replaced
    backup::ProceedQuestion askProceed; // "Cannot Backup <name> Proceed?"; unset means No
    PackProgress progress;          // bytes done of the new file's bytes; false cancels
};

enum class ApplyOutcome {
    Applied,         // the fast file holds every planned change
    NothingToApply,  // the plan has no change: nothing written, no backup made
    BackupDeclined,  // the backup failed and the answer was No: nothing changed
    Cancelled,       // stopped through progress: nothing changed
};

struct ApplyResult {
    ApplyOutcome outcome = ApplyOutcome::NothingToApply;
    backup::BackupResult backup;              // once the backup was reached
    std::vector<std::int64_t> newLengths;     // per planned change: the length written
    std::vector<std::optional<std::string>> conversions; // per planned change: what a conversion wrote
    std::vector<std::optional<prepare::Report>> prepared; // per planned change: what preparing it did
};

// Carries out `plan`. Throws Refused when the fast file changed since it was planned, when a
// pack WAV changed since it was planned, or when a sound the game would not play is in the plan
// and `convert` is off (naming each sound and its reasons); convert::TooLong etc. (as Refused)
// for a sound that cannot be converted; FormatError for a fast file whose fields do not
// describe its bytes; IoError for a failed read or write. Nothing is changed then and no
// temporary file is left.
ApplyResult applyPack(const ApplyPlan& plan, const ApplyOptions& options);

} // namespace yp::pack
