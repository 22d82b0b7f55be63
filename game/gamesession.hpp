#pragma once
// The game session: what the windows share. The game folder and its fast-file folder, the
// catalogue, the open fast file with its listing, the selected sound and the members of the
// patch being built live here, and nowhere else. Windows change them through the operations
// below and learn of every change as listeners; no window reads another window's widgets.
//
// The session knows no window toolkit. Paths are on-disk paths (UTF-8); names and internal
// paths read from game files are their bytes as read. Failures are thrown: IoError for a failed
// disk operation, FormatError for bytes that are not what they claim, Refused for a rule saying
// no (its text is the message the windows show).
#include "editor/registration.hpp"
#include "fastfile/fflup.hpp"
#include "fastfile/listing.hpp"
#include "fastfile/wavrec.hpp"
#include "patch/patchtable.hpp"
#include "platform/error.hpp"
#include "platform/files.hpp"
#include "sound/backup.hpp"
#include "sound/gameready.hpp"
#include "sound/importer.hpp"
#include "sound/packapply.hpp"
#include "sound/packfolder.hpp"
#include "sound/wavinfo.hpp"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace yp {

class EditorDocument;

// What the main window says when asked to open a file that is not there.
inline constexpr const char* kMissingFastFile =
    "File Doesn't Exist..Make Sure FFL Exists in fasfile folder in DivU Dir";

// What the Wav Properties window shows for a sound: the four value lines of its WAV header
// (PCM, sample rate, channels, sample size), its name, internal path and length, and whether
// the game plays it.
struct SoundDetails {
    std::vector<std::string> lines;
    std::string name;
    std::string path;
    std::int32_t length = 0;
    gameready::Verdict verdict;
};

// The details of the sound `rec` of the fast file at `fflPath`. A failed read of its header
// throws wavinfo::WavInfoError with the value lines read before it; a sound whose chunks cannot
// be read to the end gets a verdict naming that failure.
SoundDetails readSoundDetails(const std::string& fflPath, const WavRec& rec);

// The open fast file as listed.
struct SessionListing {
    std::string path;                     // the file listed (or being listed)
    FastFileKind kind = FastFileKind::Sound;
    // One record per line of the sound list, in file order. COMMON.FFL: at least 136 records,
    // the ones after the last sound empty.
    std::vector<WavRec> wavrec;
    std::size_t listed = 0;               // how many records were read from the file
    std::string shownName;                // the name the window shows: file name, or "Common.ffl"
    std::string description;              // the description the window shows
    std::int32_t count = 0;               // the sound count shown once listing began
    files::FileIdentity identity;         // size and modification time when listing began
    bool complete = false;                // every sound was read
    bool endedInsideName = false;         // COMMON.FFL: the file ended inside a name
    // Whether the game plays each listed sound, one verdict per record read from the file
    // (the first `listed` records), in the same order; filled once the file is read to its end.
    std::vector<gameready::Verdict> verdicts;
};

// Told of every change of the session. Every method does nothing unless overridden.
class SessionListener {
public:
    virtual ~SessionListener() = default;

    virtual void foldersChanged() {}
    // The catalogue was (re)loaded, or found missing.
    virtual void catalogueChanged() {}

    // One line for the activity log.
    virtual void logLine(const std::string& /*line*/) {}

    // A file is about to be listed (it exists and may be written): the shown list empties.
    virtual void openStarted(const std::string& /*path*/) {}
    // Listing a fast file: started once the file was accepted (listing().count and kind are
    // known), then one call per sound read, then finished (whether or not it is complete).
    virtual void listingStarted(const SessionListing& /*listing*/) {}
    virtual void soundListed(const WavRec& /*rec*/, std::size_t /*index*/) {}
    virtual void listingFinished(const SessionListing& /*listing*/) {}
    // The fast-file view was put back to "nothing open" (the records stay in the session).
    virtual void viewReset() {}

    // Another window chooses a fast file to list (catalogue entry `entry`, or COMMON.FFL for
    // none), then is done with the choice, whether or not the file could be listed.
    virtual void fastFileChoiceStarted(std::optional<std::size_t> /*entry*/) {}
    virtual void fastFileChoiceEnded() {}

    virtual void selectionChanged(std::optional<std::size_t> /*index*/) {}
    virtual void patchChanged() {}

    // A fast file was written on disk (import, restore, the editor's save). A window holding
    // data read from that file re-bases it or refuses to write from it.
    virtual void fastFileWritten(const std::string& /*path*/) {}
};

// How a window takes part in the listing the session makes of a fast file it has just written:
// what it shows before and after, and how it tells a refusal or a failed read. The write itself
// succeeded whatever the listing meets.
struct RelistHooks {
    std::function<void()> before;
    std::function<void(const FastFileRefused&)> tellRefusal;  // before the view lets go of the file
    std::function<void(const std::exception_ptr&)> failed;    // the listing stopped on this error
    std::function<void()> after;
};

class GameSession {
public:
    GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    void addListener(SessionListener* listener);
    void removeListener(SessionListener* listener);

    // --- Folders -------------------------------------------------------------------------------
    // The game's install folder and its "fastfile" folder; empty until found.
    const std::string& gameDirectory() const { return gameDirectory_; }
    const std::string& fastFileFolder() const { return fastFileFolder_; }
    void setGameDirectory(const std::string& dir);
    void setFastFileFolder(const std::string& dir);

    // --- Catalogue -----------------------------------------------------------------------------
    // Reads FFINFO.TXT of the fast-file folder. A missing catalogue leaves no entries and makes
    // catalogueMissing() true; a catalogue that exists but cannot be read throws IoError (the
    // entries then stay as they were).
    void loadCatalogue();
    bool catalogueMissing() const { return catalogueMissing_; }
    // The sound lines of the catalogue, in file order: exactly as many as it counts.
    const std::vector<FflUp>& catalogue() const { return catalogue_; }
    int catalogueCount() const { return int(catalogue_.size()); }

    // --- The open fast file --------------------------------------------------------------------
    // The path most recently given to open (also a refused or missing one); empty before.
    const std::string& openPath() const { return openPath_; }
    // Whether a fast file is listed (what "No FFL Opened" says when false).
    bool isOpen() const { return open_; }
    const SessionListing& listing() const { return listing_; }
    // The sound at `index` of the open fast file as its backup holds it: what it was before
    // Yowlpad first wrote the file. Nothing when there is no backup, or the backup has no sound
    // of that name at that place. Throws IoError when the backup cannot be read.
    std::optional<std::string> originalSound(std::size_t index) const;

    // Lists the fast file at `path`; listeners see each sound as it is read. A missing file is
    // Refused with the window's text; a file of the wrong kind is Refused (FastFileRefused)
    // and leaves the view reset; a read that fails part-way throws IoError with the sounds read
    // so far kept listed.
    // `tellRefusal`, when given, is told of a refusal before the log line and the reset: the user
    // reads why the file was refused before the window lets go of it.
    void open(const std::string& path, const std::function<void(const FastFileRefused&)>& tellRefusal = {});
    // Lists the open fast file again (after a change on disk).
    void reload();
    // Whether the open file changed on disk since it was listed.
    bool changedOnDisk() const;
    // Puts the view back to "nothing open"; the records and openPath() stay.
    void resetView();
    // A window other than the main one chooses a fast file: catalogue entry `entry` (none for
    // COMMON.FFL). Listeners see the choice begin and end around the opening.
    void beginFastFileChoice(std::optional<std::size_t> entry);
    void endFastFileChoice();

    // --- The selected sound --------------------------------------------------------------------
    std::optional<std::size_t> selected() const { return selected_; }
    // Selects line `index` of the listing, or nothing; an index outside the listing selects
    // nothing.
    void select(std::optional<std::size_t> index);
    const WavRec* selectedRecord() const;
    // The details of line `index` of the listing, read from the open fast file. Throws
    // wavinfo::WavInfoError when the header cannot be read, Refused for a line outside the
    // listing.
    SoundDetails soundDetails(std::size_t index) const;

    // --- Writers -------------------------------------------------------------------------------
    // Imports a WAV over the selected sound of the open fast file (the importer's rules and
    // refusals; the file as listed, so a change on disk since is refused), then tells every
    // listener the file was written and lists it again (relistAfterWrite).
    importer::ImportResult importWav(const importer::ImportHooks& hooks, const RelistHooks& relist = {});
    // Puts a backup back over its fast file in the fast-file folder; tells listeners of the
    // fast file written.
    backup::RestoreResult restoreBackup(const std::string& backupPath);
    // The editor's catalogue registration of a saved document: decides through `ui`, writes
    // FFINFO.TXT and reloads the catalogue. True when a line was written.
    bool registerFastFile(const EditorDocument& doc, const RegistrationUi& ui);
    // --- Sound packs (the open fast file) -------------------------------------------------------
    // Every sound of the open fast file into `dir`, with pack.json. Refused "No Fast File Open"
    // when nothing is open; otherwise throws as pack::extractAll does.
    pack::ExtractAllResult extractAll(const std::string& dir, const pack::PackProgress& progress = {}) const;
    // What applying the pack in `dir` to the open fast file would change (pack::planApply).
    pack::ApplyPlan planPack(const std::string& dir) const;
    // Carries out a plan made for the open fast file: the backup goes to the fast-file folder as
    // the import's does, the shown name is the session's. When the file was written, tells
    // every listener and lists it again (relistAfterWrite).
    pack::ApplyResult applyPack(const pack::ApplyPlan& plan, bool convert, const backup::LogSink& log,
                                const backup::ProceedQuestion& askProceed, const pack::PackProgress& progress = {},
                                const RelistHooks& relist = {}, const prepare::Options& prepare = {});
    // Every writer of a fast file goes through here once the file is complete on disk.
    void fastFileWritten(const std::string& path);
    // Tells every listener the file at `path` was written, then, when it is the open fast file,
    // lists it again: windows never reopen a file by hand after a write.
    void relistAfterWrite(const std::string& path, const RelistHooks& hooks);

    // --- The patch being built -----------------------------------------------------------------
    const PatchTable& patch() const { return patch_; }
    // Adds a member at the end; a full patch throws Refused and stays as it was.
    void appendPatchMember(const std::string& sourcePath, PatchR rec);
    void removePatchMember(std::size_t k);

private:
    template <class F> void notify(F&& f);
    void log(const std::string& line);
    // The game's verdict on every sound listed so far, read from the open fast file.
    std::vector<gameready::Verdict> checkListedSounds(const File& file) const;
    // Where the writers put the open fast file's backup: the fast-file folder, else its own.
    std::string backupFolder() const;

    std::vector<SessionListener*> listeners_;
    std::string gameDirectory_;
    std::string fastFileFolder_;
    std::vector<FflUp> catalogue_;
    bool catalogueMissing_ = false;
    std::string openPath_;
    bool open_ = false;
    SessionListing listing_;
    std::optional<std::size_t> selected_;
    PatchTable patch_;
};

} // namespace yp
