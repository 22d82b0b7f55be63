#include "editor/document.hpp"

#include "editor/names.hpp"
#include "platform/files.hpp"
#include "sound/wavimage.hpp"
#include "sound/wavinfo.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace yp {

std::string EditorRow::cell(int column) const {
    switch (column) {
    case 0: return filename;
    case 1: return internalPath;
    case 2: return rate;
    case 3: return channels;
    case 4: return bits;
    case 5: return std::to_string(fileSize);
    default: return {};
    }
}

std::string EditorRow::internalName() const { return internalPath + "\\" + filename; }

bool isOriginalFastFileName(std::string_view fileName) {
    const std::string name = upperAscii(fileName);
    if (name == "COMMON.FFL") return true;
    constexpr std::string_view prefix = "SND", suffix = ".FFL";
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return false;
    const std::string_view number(name.data() + prefix.size(), name.size() - prefix.size() - suffix.size());
    if (number.front() == '0') return false;
    int value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    return ec == std::errc() && end == number.data() + number.size() && value >= 2 && value <= 51;
}

bool IsRegisteredName(std::string_view name, const std::vector<FflUp>& fflup, int count) {
    if (count <= 0) return false;
    const std::string upper = upperAscii(name);
    if (upper == "COMMON.FFL") return true;
    for (int i = 0; i < count && std::size_t(i) < fflup.size(); ++i)
        if (upperAscii(fflup[std::size_t(i)].filename) == upper) return true;
    return false;
}

SourceChanged::SourceChanged(const std::string& fastFile)
    : Refused(fastFile + kSourceChangedQuestion), path(fastFile) {}

std::string EditorDocument::title() const { return unsavedMark ? titleBase_ + "*" : titleBase_; }

void EditorDocument::NewDocument() {
    titleBase_ = kEditorUntitledTitle;
    unsavedMark = false;
    fflpath = kDefaultInternalPath;
    fflpathbox = kDefaultPathBox;
    rows.clear();
    untitled = true;
    currentFileName.clear();
    sourceIdentity.reset();
    originalMark = false;
    reglabel = kRegisteredNo;
    EnableSaving(false);
    fflChange();
}

void EditorDocument::beginLoad(const std::string& path, const std::vector<FflUp>& fflup, int count) {
    NewDocument();
    takeFile(path, fflup, count);
}

void EditorDocument::takeFile(const std::string& path, const std::vector<FflUp>& fflup, int count) {
    const std::string name = files::fileName(path);
    originalMark = isOriginalFastFileName(name);
    reglabel = IsRegisteredName(name, fflup, count) ? kRegisteredYes : kRegisteredNo;
    // Taken before anything is read: a change while the file is being read counts as well.
    try {
        sourceIdentity = files::identityOf(path);
    } catch (const IoError&) {
        sourceIdentity.reset();
    }
}

void EditorDocument::addEntryRow(const WavRec& rec, std::string rate, std::string channels, std::string bits,
                                 const std::string& ffldesc) {
    EditorRow row;
    row.kind = RowKind::Entry;
    row.filename = rec.name;
    row.wav.source = rec.name;
    row.internalPath = rec.path;
    row.rate = std::move(rate);
    row.channels = std::move(channels);
    row.bits = std::move(bits);
    row.fileSize = rec.length;
    row.wav.entrylength = rec.length;
    row.wav.entryoffset = rec.offset;
    rows.push_back(std::move(row));
    fflpath = rec.path;
    fflpathbox = ffldesc;
    fflChange();
}

void EditorDocument::finishLoad(const std::string& path) {
    titleBase_ = kEditorTitlePrefix + path;
    unsavedMark = false;
    untitled = false;
    currentFileName = path;
    saveFileName = path;
    noteWholeRows();
}

namespace {
// The first 8 bytes of an entry row's bytes make a whole WAV of `length` bytes.
bool wholeWavHead(const unsigned char* head, std::int64_t length) {
    return length >= 8 && std::memcmp(head, "RIFF", 4) == 0 &&
           std::int64_t(std::uint32_t(readLE32(head + 4))) + 8 == length;
}
} // namespace

void EditorDocument::noteWholeRows() {
    std::optional<File> file;
    for (auto& row : rows) {
        if (row.kind != RowKind::Entry) continue;
        try {
            if (!file) file.emplace(currentFileName, File::Mode::Read);
            unsigned char head[8] = {};
            row.wholeAtLoad = file->readSomeAt(row.wav.entryoffset, head, sizeof head) == sizeof head &&
                              wholeWavHead(head, row.fileSize);
        } catch (const IoError&) {
            // Unreadable now: the check before a save or a play reports it then.
        }
    }
}

void EditorDocument::finishFailedLoad(const std::string& path) {
    finishLoad(path);
    if (rows.empty()) return;
    markChange();
    EnableSaving(true);
    // The rows are only the sounds read before the failure: a Save straight back over the file
    // would drop the others, so Save asks for a name (and the dialog asks before replacing).
    saveFileName.clear();
}

void EditorDocument::keepAsWritten(const std::string& path, const std::vector<std::int64_t>& rowStart,
                                   const std::vector<FflUp>& fflup, int count) {
    for (std::size_t i = 0; i < rows.size() && i < rowStart.size(); ++i)
        if (rows[i].kind == RowKind::Entry) rows[i].wav.entryoffset = std::int32_t(rowStart[i]);
    takeFile(path, fflup, count);
    finishLoad(path);
    markChange();
    EnableSaving(true);
}

void EditorDocument::checkIdentity() const {
    if (!sourceIdentity || files::identityOf(currentFileName) != *sourceIdentity) throw SourceChanged(currentFileName);
}

void EditorDocument::checkEntryRow(const File& file, const EditorRow& row) const {
    const std::int64_t at = row.wav.entryoffset;
    const std::int64_t length = row.fileSize;
    if (at < 0 || length < 0 || at + length > file.size()) throw IoError::readBeyondEnd(currentFileName);
    unsigned char head[8] = {};
    if (length >= 8) file.readAt(at, head, sizeof head);
    if (wholeWavHead(head, length)) return;
    if (row.wholeAtLoad) throw SourceChanged(currentFileName);
    throw Refused("The sound " + row.filename + " in " + currentFileName +
                  " is not a whole WAV: its RIFF header does not give it the " + std::to_string(length) +
                  " bytes the fast file does.");
}

void EditorDocument::checkEntrySources() const {
    const auto entry = [](const EditorRow& row) { return row.kind == RowKind::Entry; };
    if (std::none_of(rows.begin(), rows.end(), entry)) return;
    checkIdentity();
    const File file(currentFileName, File::Mode::Read);
    for (const auto& row : rows)
        if (entry(row)) checkEntryRow(file, row);
}

void EditorDocument::checkEntrySource(std::size_t row) const {
    const EditorRow& r = rows.at(row);
    if (r.kind != RowKind::Entry) return;
    checkIdentity();
    checkEntryRow(File(currentFileName, File::Mode::Read), r);
}

AddWavDecision EditorDocument::examineWav(const std::string& wavPath) {
    const std::string name = files::fileName(wavPath);
    for (const auto& row : rows)
        if (row.filename == name) throw Refused(kDuplicateWavMessage);
    // A name the saved file would list differently is refused before anything changes.
    names::checkSoundName(name);
    // The mark comes before the file is looked at and stays whatever the answer.
    markChange();
    // Opened for reading only: the editor never writes a source, so a WAV the user may read but
    // not change (a shipped sound, a file on a read-only disk) is taken like any other.
    const File wav(wavPath, File::Mode::Read);
    wavimage::examine(wav); // anything but a whole WAV is refused here, before the question
    if (wav.size() >= kLargeWavBytes) return {AddWavStep::Ask, kLargeWavQuestion};
    return {AddWavStep::Add, {}};
}

void EditorDocument::addWavRow(const std::string& wavPath) {
    const File wav(wavPath, File::Mode::Read);
    // The row's length is the WAV as the game will walk it: a tag after the data is left out.
    const std::int64_t size = wavimage::examine(wav).length;
    // The canonical RIFF WAVE header at fixed places. Every field is read before the row
    // exists, so a failed read leaves no half-filled row behind.
    unsigned char b[4];
    wav.readAt(24, b, 4);
    const std::uint32_t rate = std::uint32_t(readLE32(b));
    wav.readAt(22, b, 2);
    const unsigned channels = unsigned(b[0]) | (unsigned(b[1]) << 8);
    wav.readAt(34, b, 2);
    const unsigned bits = unsigned(b[0]) | (unsigned(b[1]) << 8);

    EditorRow row;
    row.kind = RowKind::File;
    row.wav.source = wavPath;
    row.filename = files::fileName(wavPath);
    row.internalPath = fflpath;
    row.rate = std::to_string(rate);
    row.channels = wavinfo::channelsLine(std::uint16_t(channels));
    row.wav.channelcount = std::uint8_t(channels);
    row.bits = std::to_string(bits);
    row.wav.samplebits = std::uint8_t(bits);
    row.fileSize = size;
    row.wav.wavsize = std::int32_t(size);
    rows.push_back(std::move(row));
    EnableSaving(true);
    fflChange();
}

bool EditorDocument::removeRow(int selected) {
    if (selected < 0 || std::size_t(selected) >= rows.size()) return false;
    rows.erase(rows.begin() + selected);
    markChange();
    EnableSaving(true);
    fflChange();
    return true;
}

void EditorDocument::setInternalPath() {
    const std::string path = kSetPathPrefix + fflpathbox;
    names::checkInternalPath(path);
    fflpath = path;
    for (auto& row : rows) row.internalPath = fflpath;
    markChange();
    EnableSaving(true);
}

std::string EditorDocument::entryBytes(std::size_t row) const {
    checkEntrySource(row);
    const EditorRow& r = rows.at(row);
    const File file(currentFileName, File::Mode::Read);
    const std::int64_t at = r.wav.entryoffset;
    if (at < 0 || r.fileSize < 0 || at + r.fileSize > file.size()) throw IoError::readBeyondEnd(currentFileName);
    std::string bytes(std::size_t(r.fileSize), '\0');
    file.readAt(at, bytes.data(), bytes.size());
    return bytes;
}

std::int64_t EditorDocument::totalBytes() const {
    std::int64_t total = 0;
    for (const auto& row : rows) total += row.fileSize;
    return total;
}

} // namespace yp
