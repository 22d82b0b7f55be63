#pragma once
// Importing a WAV file over a sound of the open fast file.
//
// The fast file is never written in place. After the one-time backup, the new file is built as
// "tmp.ffl" beside the open fast file (in the fast-file folder when it was opened from there,
// so the final rename never crosses file systems): the bytes before the sound, the whole WAV
// file, the bytes after the sound. Then it is made complete before it goes anywhere:
//  - a sound fast file gets the sound's new `datalength` (N, the WAV's size), its header's
//    `datasize` (file size - 20 - dirsize), and the `dataoffset` of the sound and of every later
//    one, each from where the fast-file reader finds that sound's data in the new file;
//  - COMMON.FFL gets the end marker FF FF unless it already ends with it.
// The WAV goes in as the game walks it (sound/wavimage.hpp): a file that is not a whole WAV is
// refused, and a tag after the data or a RIFF size that disagrees with the bytes is mended in
// the copy, so N is the length of that consistent image.
// It is synced, then renamed over the fast file in one step: whenever the import stops, the
// fast file is either exactly as before or exactly the finished result, and no "tmp.ffl" is
// left behind. Everything is copied in large blocks; no fast file is ever held in memory.
//
// The steps keep the window's order: the part before the sound is copied before the user is
// asked for the WAV file (hooks.chooseWav), and a cancel or a refused name deletes "tmp.ffl"
// while keeping the backup. The main window reloads the fast file afterwards; for COMMON.FFL it
// shows "reloading" before the reload and "reloaded" after it.
//
// Callers: the game session's importWav (run by the main window's importClick), which builds the
// request from the open fast file and its selected sound, and yowlpad-cli's `import`.
#include "fastfile/wavrec.hpp"
#include "platform/files.hpp"
#include "sound/backup.hpp"
#include "sound/gameready.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace yp::importer {

inline constexpr const char* kNoFflOpened = "No FFL Opened"; // what fflname shows with no fast file
inline constexpr const char* kNoWavSelected = "No Wav Selected";
inline constexpr const char* kNoFastFileOpen = "No Fast File Open";
inline constexpr const char* kSelectAWav = "Select a WAV file!!";
inline constexpr const char* kReloadingStatus = "Reloading";
inline constexpr const char* kReloadingMessage = "reloading";
inline constexpr const char* kReloadedMessage = "reloaded";
inline constexpr const char* kTempName = "tmp.ffl";

// The name the main window shows for a fast file: its file name, or "Common.ffl" for the
// shared-sounds archive whatever its case on disk.
std::string shownFastFileName(const std::string& path);

// True when the file name's extension, in upper case, is ".WAV" ("ROAR.Wav" yes; "roar.wv"
// and "roar" no).
bool isWavFileName(const std::string& path);

std::string readOnlyLogLine(const std::string& wavPath); // "<path> Is Read Only, Fixing"
// "Importing <wav> To Overwrite <sound> In <shown name without folder>"
std::string importingLogLine(const std::string& wavPath, const std::string& soundName, const std::string& shownName);

// The refusal of a WAV the game would not play: "The game will not play <path>: <reasons>".
std::string notGameReadyMessage(const std::string& wavPath, const gameready::Verdict& verdict);
// "Converted <path> To <what was written>", logged after the Importing line when the sound
// went in converted.
std::string convertedLogLine(const std::string& wavPath, const std::string& described);

// Where the new file is built: "tmp.ffl" beside the open fast file. Should the open fast file
// itself be called tmp.ffl (in any case), "tmp~.ffl" is used so the source is never emptied.
std::string tempPathFor(const std::string& fastFilePath);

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
};

// What to do with a WAV the game would not play.
enum class UnreadyChoice {
    Convert,  // convert it into a game-ready WAV (choosing a quality that fits) and import that
    UseAsIs,  // import its bytes as they are
    Cancel,   // as if no file had been chosen
    Refuse,   // refuse the import, naming the reasons
};

struct ImportHooks {
    backup::LogSink log;                  // activity-log lines
    backup::ProceedQuestion askProceed;   // "Cannot Backup ... Proceed?"; no answer means No
    // Asked once "tmp.ffl" holds the part before the sound: the chosen WAV file's path, or
    // nothing when the user cancelled.
    std::function<std::optional<std::string>()> chooseWav;
    // Asked once a chosen ".wav" file turns out to be one the game would not play, before
    // anything of it is written: what to do with it. Unset: it is used as it is, as before.
    std::function<UnreadyChoice(const std::string& wavPath, const gameready::Verdict& verdict)> onUnready;
};

enum class ImportOutcome {
    Imported,       // the fast file holds the WAV in place of the sound
    NoWavSelected,  // message "No Wav Selected"; nothing done
    NoFastFileOpen, // message "No Fast File Open"; nothing done
    BackupDeclined, // the backup failed and the user answered No; nothing written
    Cancelled,      // no WAV chosen; "tmp.ffl" deleted, backup kept
    NotAWav,        // message "Select a WAV file!!"; "tmp.ffl" deleted, backup kept
    NotWholeWav,    // not a whole WAV: the error box with `message`; "tmp.ffl" deleted, backup kept
    NotGameReady,   // the game would not play it and onUnready refused: `message` holds the reasons;
                    // "tmp.ffl" deleted, backup kept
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
};

// Runs the import. Refusals come back as outcomes; a failed read, write, create, delete or
// rename throws IoError, and a fast file whose fields do not describe its bytes (which would be
// written back still damaged) throws FormatError, after "tmp.ffl" has been removed, with the
// fast file untouched.
ImportResult importWav(const ImportRequest& request, const ImportHooks& hooks);

} // namespace yp::importer
