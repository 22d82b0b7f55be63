#pragma once
// Importing a WAV file over a sound of the open fast file: the import's questions, in the
// window's order, and then one change written by the replace engine (sound/replace.hpp).
//
// The order the user sees: the one-time backup (made whole before its name appears; "Cannot
// Backup ... Proceed?" when it cannot be made), then the WAV file is chosen (hooks.chooseWav),
// then it is taken in as every incoming sound is (sound/incoming.hpp): a file that is not a
// whole WAV is refused, a tag after the data or a RIFF size that disagrees with the bytes is
// mended in what goes in, and a sound the game would not play is refused, converted or taken
// as it is as hooks.onUnready says. Only then is anything of the fast file written, so no
// dialog is ever open while the file is being written, and a cancel or a refusal leaves the
// fast file untouched (and the backup kept).
//
// Callers: the game session's importWav (run by the main window's importClick), which builds the
// request from the open fast file and its selected sound, and yowlpad-cli's `import`.
#include "fastfile/listing.hpp"
#include "fastfile/wavrec.hpp"
#include "platform/files.hpp"
#include "sound/backup.hpp"
#include "sound/gameready.hpp"
#include "sound/incoming.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace yp::importer {

inline constexpr const char* kNoWavSelected = "No Wav Selected";
inline constexpr const char* kNoFastFileOpen = "No Fast File Open";
inline constexpr const char* kSelectAWav = "Select a WAV file!!";

// The name the main window shows for a fast file: its file name, or "Common.ffl" for the
// shared-sounds archive whatever its case on disk.
std::string shownFastFileName(const std::string& path);

// True when the file name's extension, in upper case, is ".WAV" ("ROAR.Wav" yes; "roar.wv"
// and "roar" no).
bool isWavFileName(const std::string& path);

std::string readOnlyLogLine(const std::string& wavPath); // "<path> Is Read Only, Fixing"
// "Importing <wav> To Overwrite <sound> In <shown name without folder>"
std::string importingLogLine(const std::string& wavPath, const std::string& soundName, const std::string& shownName);

using incoming::convertedLogLine;
using incoming::notGameReadyMessage;

struct ImportRequest {
    // No fast file is open: the import is refused with "No Fast File Open". Said on its own,
    // so a file whose name happens to read like the empty caption is still imported.
    bool nothingOpen = false;
    std::string fastFilePath;             // the open fast file
    std::string shownName;                // the name the main window shows for it
    std::optional<std::size_t> index;     // the selected line of the sound list
    WavRec sound;                         // that line's record: offset O, lengthpos P, name
    std::int32_t shownLength = 0;         // L, as the length label shows it
    std::string fastFileDir;              // where the backup goes
    FastFileKind kind = FastFileKind::Sound; // as the file was listed
    // The file when it was listed: changed since, the import is refused with nothing written.
    // None: the file as it is when the import starts.
    std::optional<files::FileIdentity> listedAs;
};

using incoming::UnreadyChoice;

struct ImportHooks {
    backup::LogSink log;                  // activity-log lines
    backup::ProceedQuestion askProceed;   // "Cannot Backup ... Proceed?"; no answer means No
    // Asked after the backup: the chosen WAV file's path, or nothing when the user cancelled.
    std::function<std::optional<std::string>()> chooseWav;
    // Asked once a chosen ".wav" file turns out to be one the game would not play, before
    // anything of it is written: what to do with it. Unset: it is used as it is, as before.
    incoming::UnreadyDecider onUnready;
    // Told of the conversion's progress; false cancels it (as Cancel).
    convert::ProgressFn conversionProgress;
    // How the WAV is prepared for the game's mix; matching takes the sound it replaces.
    prepare::Options prepare;
    // Asked once a WAV is chosen, when set: the preparation chosen with it (the window's
    // choices beside its file dialog), in place of `prepare`.
    std::function<prepare::Options()> chosenPreparation;
    // Any audio file the converter reads is taken (converted when onUnready says so), not only a
    // ".wav": the command line's --convert. The window takes WAV files.
    bool anyAudio = false;
};

enum class ImportOutcome {
    Imported,       // the fast file holds the WAV in place of the sound
    NoWavSelected,  // message "No Wav Selected"; nothing done
    NoFastFileOpen, // message "No Fast File Open"; nothing done
    BackupDeclined, // the backup failed and the user answered No; nothing written
    Cancelled,      // no WAV chosen, or its conversion cancelled; nothing written, backup kept
    NotAWav,        // message "Select a WAV file!!"; nothing written, backup kept
    NotWholeWav,    // not a whole WAV: the error box with `message`; nothing written, backup kept
    NotGameReady,   // the game would not play it and onUnready refused: `message` holds the reasons;
                    // nothing written, backup kept
};

struct ImportResult {
    ImportOutcome outcome = ImportOutcome::NoWavSelected;
    std::string message;           // the message box text of a refusal (UTF-8); empty otherwise
    backup::BackupResult backup;   // how the backup went, once it was reached
    bool commonArchive = false;    // the COMMON.FFL layout: reload between "reloading" and "reloaded"
    std::string wavPath;           // the WAV file chosen
    std::int64_t newLength = 0;    // N, the sound's new length
    // Converted on the way: what the conversion wrote (its rate, channels, bits, and what --fit chose).
    std::optional<std::string> conversion;
    // Prepared on the way: what it did.
    std::optional<prepare::Report> prepared;
};

// Runs the import. Refusals come back as outcomes; a failed read, write, create, delete or
// rename throws IoError, a fast file whose fields do not describe its bytes (which would be
// written back still damaged) throws FormatError, and a fast file changed since it was listed
// or another writer in its folder throws Refused; the fast file is then untouched and no
// temporary file is left.
ImportResult importWav(const ImportRequest& request, const ImportHooks& hooks);

} // namespace yp::importer
