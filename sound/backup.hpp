#pragma once
// The one-time backup of a fast file before its first import, and putting a backup back.
//
// A backup is named after the fast file as the main window shows it: its last four characters
// (".ffl" in practice) give way to ".bak", the rest keeps its case ("SND12.FFL" -> "SND12.bak",
// "Common.ffl" -> "Common.bak"). It always lives in the fast-file folder, wherever the fast
// file was opened from, and it is never overwritten: the backup holds the file as it was
// before the first import since the last restore.
//
// Names in the fast-file folder are matched without regard to case (the game's own file
// system does not tell them apart): an existing "snd12.BAK" is the backup of "SND12.FFL", and
// "SND12.bak" restores over an existing "SND12.FFL".
//
// Callers: the import (through backupFastFile), the game session's restoreBackup (which the
// Restore Fastfiles window calls, after resetting the session's view) and yowlpad-cli's
// `backups` and `restore`.
#include "platform/error.hpp"
#include "platform/files.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace yp::backup {

// One line for the activity log.
using LogSink = std::function<void(const std::string& line)>;
// Asked when the backup cannot be made, with the question's text; true means "Yes, go on".
using ProceedQuestion = std::function<bool(const std::string& question)>;

std::string backupName(const std::string& shownName);      // "SND12.FFL" -> "SND12.bak"
std::string restoredName(const std::string& backupName);   // "SND12.bak" -> "SND12.ffl"

// The backup of the fast file shown as `shownName`, in `fastFileDir` (any case): its path when
// something other than a folder is there under that name. A named pipe or a device there is
// found too, so that reading it refuses it by name rather than the backup seeming absent.
std::optional<std::string> findBackup(const std::string& shownName, const std::string& fastFileDir);
// The fast file a backup restores over: the file of its restored name in `fastFileDir` (any case),
// or that name in the folder when there is none yet.
std::string restoreTarget(const std::string& backupPath, const std::string& fastFileDir);

std::string existsLogLine(const std::string& backupName);  // "Backup SND12.bak Exists"
std::string backedUpLogLine(const std::string& shownName); // "SND12.FFL Backed Up"
std::string cannotBackupQuestion(const std::string& shownName); // "Cannot Backup SND12.FFL Proceed?"

enum class BackupOutcome {
    Exists,          // a backup was already there: kept as it is
    Made,            // the backup was made (a copy, or a second name of the old file)
    FailedGoOn,      // the copy failed and the user chose to go on without a backup
    FailedAbandoned, // the copy failed and the user declined: nothing may be changed
};

// A backup that could not be made is not an error of the import: the user is asked and the
// answer decides, so it comes back as an outcome.
struct BackupResult {
    BackupOutcome outcome = BackupOutcome::Exists;
    std::string backupPath;          // where the backup is (or would have been)

    bool goOn() const { return outcome != BackupOutcome::FailedAbandoned; }
};

// Makes the backup of the fast file at `fastFilePath`, shown as `shownName`, in
// `fastFileDir` unless one exists; logs "Backup <name> Exists" or "<SHOWN NAME> Backed Up".
// Only a regular file (or a link to one) of the backup's name counts as a backup; anything else
// of that name (a folder, a dangling link) means no backup can be made there.
// When the copy fails (a partial copy is removed) `ask` gets "Cannot Backup <shown> Proceed?".
BackupResult backupFastFile(const std::string& fastFilePath, const std::string& shownName,
                            const std::string& fastFileDir, const LogSink& log, const ProceedQuestion& ask);

// The same backup, for a writer that has its new file ready beside the fast file and calls this
// right before renaming it over: the same name, log lines, outcomes and question, but the backup
// is made as a second name of the fast file (files::linkFile) where the folder allows it, so no
// byte is copied and, once the rename is done, that name alone holds the old file. Where the
// folder cannot hold a second name (another file system, one without links) it is copied.
BackupResult backupBeforeReplace(const std::string& fastFilePath, const std::string& shownName,
                                 const std::string& fastFileDir, const LogSink& log, const ProceedQuestion& ask);

// The backups in a folder: regular files whose extension is ".bak" in any case, by name.
// Throws IoError when the folder cannot be read.
std::vector<std::string> listBackups(const std::string& dir);

inline constexpr const char* kNoBackupSelected = "No Backup Selected";
inline constexpr const char* kCouldNotRestore = "Error Couldnt Restore..Possible Cause DiskFull?";

enum class RestoreOutcome {
    NoneSelected, // no backup given: "No Backup Selected", nothing changed
    Restored,     // the fast file now equals the backup: "<restored name> Restored!"
};

struct RestoreResult {
    RestoreOutcome outcome = RestoreOutcome::NoneSelected;
    std::string message;            // the message box text
    std::string restoredPath;       // the fast file written
};

// Told when the restore itself succeeded but the backup could not be deleted afterwards; it
// stays, so restoring it again would do no harm.
using BackupKept = std::function<void(const IoError& why)>;

// Throws Refused, naming the backup and the fault, when the backup does not list to its end as
// the fast file it restores (a COMMON.FFL's backup as COMMON.FFL): a backup cut short is never
// put over a fast file. IoError when it cannot be opened.
void requireWholeBackup(const std::string& backupPath);

// Copies the backup at `backupPath` over its fast file in `fastFileDir` (an existing file of
// the restored name in any case, else a new one of exactly that name), then deletes the
// backup. The fast file is replaced whole in one step: should the copy fail it keeps its old
// content, the backup stays, and Refused "Error Couldnt Restore..Possible Cause DiskFull?" is
// thrown with the IoError nested in it as its cause; a backup that is not whole is refused
// (requireWholeBackup) before anything is written. Holds the fast-file folder's lock
// (files::FolderLock): another writer there makes it wait, then Refused. An empty `backupPath`
// means no backup was selected.
RestoreResult restoreBackup(const std::string& backupPath, const std::string& fastFileDir,
                            const BackupKept& kept = {});

} // namespace yp::backup
