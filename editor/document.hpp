#pragma once
// The fast-file editor's document: an ordered list of rows, one per sound of the fast file
// being composed, plus the state the editor window shows around them (title mark, internal
// path, registered label, enabled commands). Window-free: the editor window mirrors this
// state into its controls and calls these operations from its handlers.
#include "editor/sizetext.hpp"
#include "fastfile/fflup.hpp"
#include "fastfile/wavrec.hpp"
#include "platform/ascii.hpp"
#include "platform/error.hpp"
#include "platform/files.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yp {

inline constexpr const char* kEditorTitlePrefix = "Yowlpad Fastfile Editor - ";
inline constexpr const char* kEditorUntitledTitle = "Yowlpad Fastfile Editor - (Untitled.ffl)";
inline constexpr const char* kDefaultInternalPath = "sound\\Env\\MyLevel";
inline constexpr const char* kDefaultPathBox = "MyLevel";
inline constexpr const char* kSetPathPrefix = "sound\\Env\\";
inline constexpr const char* kRegisteredYes = "Yes";
inline constexpr const char* kRegisteredNo = "No";

inline constexpr const char* kDuplicateWavMessage = "Wav with Same Name Already In List";
inline constexpr const char* kLargeWavQuestion = "File Is Quite Large (Abut 1MB), Are You Sure?";
inline constexpr std::int64_t kLargeWavBytes = 1000000;
inline constexpr const char* kStatusPlaying = "Playing WAV";
inline constexpr const char* kStatusReady = "Ready";

inline constexpr const char* kSourceChangedQuestion = " has changed since it was loaded into the editor. Reload it?";

// The fast file the entry rows come from is not as it was when it was loaded (an import, a
// restore or another program has rewritten it): their bytes are no longer where the rows say.
// `what()` is the question to ask: the file's path and kSourceChangedQuestion.
struct SourceChanged : Refused {
    explicit SourceChanged(const std::string& fastFile);
    std::string path;
};

// The row's image index in the list view.
enum class RowKind : int { Entry = 0, File = 1 };

// The record of one row.
struct TListOfWavs {
    std::string source;              // file row: full path of the WAV; entry row: the sound's name
    std::int32_t entrylength = 0;    // entry row: the sound's length in bytes
    std::int32_t wavsize = 0;        // file row: the WAV file's size in bytes
    std::uint8_t channelcount = 0;   // file row: the WAV's channel count
    std::uint8_t samplebits = 0;     // file row: the WAV's bits per sample
    std::int32_t entryoffset = 0;    // entry row: position of the sound's "RIFF" in the current file

    bool operator==(const TListOfWavs&) const = default;
};

// The list view's columns: caption and width (0: the toolkit's standard width).
struct EditorColumn {
    const char* caption;
    int width;
};
inline constexpr std::array<EditorColumn, 6> kEditorColumns = {{
    {"Filename", 120}, {"Internal Path", 150}, {"Rate", 70}, {"Channels", 60}, {"Bits", 0}, {"File Size", 80},
}};

struct EditorRow {
    RowKind kind = RowKind::File;
    TListOfWavs wav;
    std::string filename;      // "Filename"
    std::string internalPath;  // "Internal Path"
    std::string rate;          // "Rate"
    std::string channels;      // "Channels"
    std::string bits;          // "Bits"
    // "File Size": the row's byte length, the one authority that the size display, playing
    // and saving use.
    std::int64_t fileSize = 0;
    // Entry row: its bytes were a whole WAV of its length when the file was loaded. A row
    // that was not is refused as such at save time, not taken for a sign that the file changed.
    bool wholeAtLoad = true;

    std::string cell(int column) const;             // the text of column 0..5
    std::string internalName() const;               // Internal Path, "\", Filename

    bool operator==(const EditorRow&) const = default;
};

// One of the game's own fast files: COMMON.FFL, or SND2.FFL to SND51.FFL (any case).
bool isOriginalFastFileName(std::string_view fileName);

// The catalogue lists `name` (any case) among its first `count` records, or `name` is
// COMMON.FFL while the catalogue holds at least one entry.
bool IsRegisteredName(std::string_view name, const std::vector<FflUp>& fflup, int count);

// What Add Wav decides after examining a chosen file it does not refuse.
enum class AddWavStep {
    Ask,      // `message` as a Yes/No question; on Yes call addWavRow, on No stop
    Add,      // call addWavRow
};
struct AddWavDecision {
    AddWavStep step = AddWavStep::Add;
    std::string message;
};

struct EditorDocument {
    std::vector<EditorRow> rows;
    bool untitled = true;
    std::string currentFileName;   // the fast file last loaded; entry rows read their bytes from it
    // The identity of the current file when it was loaded: its entry rows' places are only
    // good while it still has it.
    std::optional<files::FileIdentity> sourceIdentity;
    std::string saveFileName;      // target of Save for a document that is not untitled
    bool originalMark = false;
    bool unsavedMark = false;      // the "*" at the end of the title
    std::string reglabel = kRegisteredNo;
    std::string fflpath = kDefaultInternalPath;   // internal path that new WAV rows receive
    std::string fflpathbox = kDefaultPathBox;     // text of the path box, typed by the user
    bool savingEnabled = false;      // savefflb, Save1, SaveAs1
    bool removePlayEnabled = false;  // removewavb, RemoveWav1, playwavb (and the popup entries)
    SizeUnit sizeUnit = SizeUnit::KB;

    std::string title() const;
    bool HasUnsavedMark() const { return unsavedMark; }
    void markChange() { unsavedMark = true; }
    void EnableSaving(bool value) { savingEnabled = value; }
    // The list view reported a change of its rows: Remove and Play follow whether rows exist.
    void fflChange() { removePlayEnabled = !rows.empty(); }

    // Starts an untitled, empty document.
    void NewDocument();

    // Loading a fast file, in the order the window runs it: beginLoad (new document, marks
    // from the file's name), then one addEntryRow per sound the reader listed, with the
    // Rate, Channels and Bits texts of the sound's header, then finishLoad.
    void beginLoad(const std::string& path, const std::vector<FflUp>& fflup, int count);
    void addEntryRow(const WavRec& rec, std::string rate, std::string channels, std::string bits,
                     const std::string& ffldesc);
    void finishLoad(const std::string& path);
    // The same end for a load that stopped at a failed read: the rows read so far stay, and
    // with any rows the document is marked and can be saved, since it is not the whole file.
    void finishFailedLoad(const std::string& path);

    // The document was written whole to `path` but not read back from there. It stays as it
    // was, rows and cells, marked and with saving enabled, now taken from the written file:
    // every entry row's bytes are at `rowStart` (one position per row) in it, and the next
    // Save goes there. The marks are those of the new name, as a load would give.
    void keepAsWritten(const std::string& path, const std::vector<std::int64_t>& rowStart,
                       const std::vector<FflUp>& fflup, int count);

    // Before entry rows' bytes are read (saving, playing): the current file must still be the
    // one loaded, and each entry row's bytes must still be a whole WAV of the row's length
    // ("RIFF", then a size 8 less than the length). Throws SourceChanged when the file has
    // changed, Refused for a sound that was never whole in an unchanged file, IoError when the
    // file cannot be read or the row lies beyond its end. File rows are not looked at.
    void checkEntrySources() const;
    void checkEntrySource(std::size_t row) const;

    // Add Wav: first examine the chosen file (a duplicate Filename, or a file name the saved
    // file would list differently, throws Refused with nothing changed; otherwise the change is
    // marked before the file is opened, and a file of 1,000,000 bytes or more asks first), then
    // addWavRow, whose File Size is the length of the WAV as the game walks it. Both throw
    // IoError when the file cannot be opened or read, and FormatError when it is not a whole WAV.
    AddWavDecision examineWav(const std::string& wavPath);
    void addWavRow(const std::string& wavPath);

    // Remove Wav on the selected row (-1: none selected, nothing happens). True when removed.
    bool removeRow(int selected);

    // Set: the internal path becomes "sound\Env\" and the path box's text, for every row.
    // Throws Refused, with nothing changed, when the saved file would list that path differently.
    void setInternalPath();

    // The WAV image an entry row plays: File Size bytes at its entryoffset in the current
    // file (opened for reading and writing, as the editor opens it), after checkEntrySource.
    // A range that does not lie inside the file is a read beyond its end, found before
    // anything is allocated. File rows play from their own file, by name.
    std::string entryBytes(std::size_t row) const;

    std::int64_t totalBytes() const;
    std::string sizeDisplay(char thousandsSep = ',', char decimalSep = '.') const {
        return sizeDisplayText(double(totalBytes()), sizeUnit, thousandsSep, decimalSep);
    }

private:
    // The marks of the file's name, and its identity now.
    void takeFile(const std::string& path, const std::vector<FflUp>& fflup, int count);
    void checkEntryRow(const File& file, const EditorRow& row) const;
    // Sets wholeAtLoad of every entry row from the current file.
    void noteWholeRows();
    void checkIdentity() const;

    std::string titleBase_ = kEditorUntitledTitle;
};

} // namespace yp
