#include "sound/importer.hpp"

#include "fastfile/commonffl.hpp"
#include "fastfile/rffl.hpp"
#include "platform/ascii.hpp"
#include "sound/convertedcopy.hpp"
#include "sound/extract.hpp"
#include "sound/wavimage.hpp"

#include <cerrno>
#include <limits>

namespace yp::importer {

namespace {

constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();

// Stores a value in a 32-bit field the way the format holds it: the low 32 bits.
std::int32_t field32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// The file being built. Until it has been renamed over the fast file it is removed whenever
// the import stops, whatever stopped it.
class TempFile {
public:
    explicit TempFile(std::string path) : path_(std::move(path)) {}
    ~TempFile() { discard(); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    File& create() {
        live_ = true; // a failed create may still have left an old file of this name
        file_.emplace(path_, File::Mode::Create);
        return *file_;
    }
    File& file() { return *file_; }
    const std::string& path() const { return path_; }

    // Syncs and closes the finished file, then moves it over `target` in one step.
    void commitOver(const std::string& target) {
        file_->takePermissionsOf(target);
        file_->sync();
        file_->close();
        file_.reset();
        files::renameFile(path_, target);
        live_ = false;
        files::syncFolder(files::parentDir(target));
    }

    void discard() noexcept {
        file_.reset();
        if (!live_) return;
        live_ = false;
        try {
            files::removeFile(path_);
        } catch (const IoError&) {
            // Nothing was there to remove, or it cannot be removed: the fast file is whole either way.
        }
    }

private:
    std::string path_;
    std::optional<File> file_;
    bool live_ = false;
};

// A sound fast file: the new length, the data area's size, and every moved sound's offset.
void completeSoundFastFile(File& tmp, const ImportRequest& request, std::int64_t newLength) {
    tmp.writeI32At(request.sound.lengthpos, field32(newLength));
    const std::int64_t dirsize = tmp.readI32At(12);
    tmp.writeI32At(16, field32(tmp.size() - 20 - dirsize));

    // The sounds are found where the reader that lists the file after the import will find
    // them, so the offsets written agree with what the main window shows.
    const rffl::FastFileListing listing = rffl::readFastFile(tmp);
    // Offsets that cannot all be found would leave later sounds pointing at the wrong bytes:
    // the import stops, and the error names the fast file whose content could not be read.
    if (listing.error) throw IoError(listing.error->operation, request.fastFilePath, listing.error->message);
    if (listing.refusal != rffl::Refusal::None)
        throw extract::damagedFastFile(request.fastFilePath, rffl::refusalMessage(listing.refusal));
    if (listing.recs.size() <= *request.index) throw IoError::readBeyondEnd(request.fastFilePath);
    // The game reads each sound through the header and the table: every sound must lie in the
    // data area the header describes and end inside the file, or the result is a file the game
    // cannot read. A damaged file is refused here rather than written back still damaged.
    const std::int64_t size = tmp.size();
    if (dirsize < 0 || 20 + dirsize > listing.recs.front().offset)
        throw extract::damagedFastFile(request.fastFilePath, "Invalid directory size " + std::to_string(dirsize));
    for (const WavRec& r : listing.recs)
        if (std::int64_t(r.offset) + r.length > size || r.length < 0)
            throw extract::damagedFastFile(request.fastFilePath, kReadBeyondEnd);
    for (std::size_t k = *request.index; k < listing.recs.size(); ++k) {
        const WavRec& r = listing.recs[k];
        tmp.writeI32At(std::int64_t(r.lengthpos) - 4, field32(std::int64_t(r.offset) - (dirsize + 20)));
    }
}

// COMMON.FFL ends with FF FF after its last record. The game walks it by each WAV's RIFF size
// from record to record, so the rebuilt file must walk that way to its end (the marker added
// here may be the last record's separator); a damaged archive is refused, not written back.
void completeCommonArchive(File& tmp, const std::string& fastFilePath) {
    const std::int64_t size = tmp.size();
    const commonffl::CommonListing walk = commonffl::readCommonFfl(tmp);
    if (walk.error) throw IoError(walk.error->operation, fastFilePath, walk.error->message);
    if (walk.ending == commonffl::Ending::Failed || walk.recs.empty())
        throw extract::damagedFastFile(fastFilePath, kReadBeyondEnd);
    for (const WavRec& r : walk.recs)
        if (r.length < 8) throw extract::damagedFastFile(fastFilePath, "Invalid sound length " + std::to_string(r.length));
    // After the last record: nothing yet, its separator, or its separator and the end marker an
    // earlier import added.
    const std::int64_t lastEnd = std::int64_t(walk.recs.back().offset) + walk.recs.back().length;
    unsigned char last[2] = {0, 0};
    if (size >= 2) tmp.readAt(size - 2, last, 2);
    const bool marked = last[0] == 0xFF && last[1] == 0xFF;
    if (lastEnd != size && lastEnd + 2 != size && !(lastEnd + 4 == size && marked))
        throw extract::damagedFastFile(fastFilePath, kReadBeyondEnd);
    if (!marked) {
        const unsigned char marker[2] = {0xFF, 0xFF};
        tmp.writeAt(size, marker, 2);
    }
}

} // namespace

std::string shownFastFileName(const std::string& path) {
    return commonffl::isCommonFfl(path) ? "Common.ffl" : files::fileName(path);
}

bool isWavFileName(const std::string& path) {
    const std::string name = files::fileName(path);
    const auto dot = name.rfind('.');
    return dot != std::string::npos && upperAscii(name.substr(dot)) == ".WAV";
}

std::string readOnlyLogLine(const std::string& wavPath) { return wavPath + " Is Read Only, Fixing"; }

std::string importingLogLine(const std::string& wavPath, const std::string& soundName, const std::string& shownName) {
    return "Importing " + wavPath + " To Overwrite " + soundName + " In " + files::fileName(shownName);
}

std::string notGameReadyMessage(const std::string& wavPath, const gameready::Verdict& verdict) {
    return "The game will not play " + wavPath + ": " + verdict.text();
}

std::string convertedLogLine(const std::string& wavPath, const std::string& described) {
    return "Converted " + wavPath + " To " + described;
}

std::string tempPathFor(const std::string& fastFilePath) {
    const std::string dir = files::parentDir(fastFilePath);
    const bool clash = upperAscii(files::fileName(fastFilePath)) == upperAscii(kTempName);
    return files::join(dir, clash ? "tmp~.ffl" : kTempName);
}

ImportResult importWav(const ImportRequest& request, const ImportHooks& hooks) {
    ImportResult result;
    auto log = [&](const std::string& line) {
        if (hooks.log) hooks.log(line);
    };
    if (!request.index) {
        result.outcome = ImportOutcome::NoWavSelected;
        result.message = kNoWavSelected;
        return result;
    }
    if (request.nothingOpen) {
        result.outcome = ImportOutcome::NoFastFileOpen;
        result.message = kNoFastFileOpen;
        return result;
    }

    result.backup = backup::backupFastFile(request.fastFilePath, request.shownName, request.fastFileDir,
                                           hooks.log, hooks.askProceed);
    if (!result.backup.goOn()) {
        result.outcome = ImportOutcome::BackupDeclined;
        return result;
    }

    const std::int64_t at = request.sound.offset;       // O
    const std::int64_t oldLength = request.shownLength; // L
    std::optional<File> source(std::in_place, request.fastFilePath, File::Mode::Read);
    extract::checkSoundRange(*source, at, oldLength);
    const std::int64_t sourceSize = source->size();

    TempFile tmp(tempPathFor(request.fastFilePath));
    tmp.create().appendRange(*source, 0, at);

    const std::optional<std::string> chosen = hooks.chooseWav ? hooks.chooseWav() : std::nullopt;
    if (!chosen) {
        result.outcome = ImportOutcome::Cancelled;
        return result; // the temporary file goes with `tmp`
    }
    result.wavPath = *chosen;
    if (!isWavFileName(*chosen)) {
        result.outcome = ImportOutcome::NotAWav;
        result.message = kSelectAWav;
        return result;
    }
    // Only a whole WAV goes in, and only as the game will walk it: COMMON.FFL is walked by the
    // RIFF size, so a WAV whose RIFF size disagrees with its bytes would break every later sound.
    const File wav(*chosen, File::Mode::Read);
    wavimage::WavImage image;
    try {
        image = wavimage::examine(wav);
    } catch (const FormatError& e) {
        result.outcome = ImportOutcome::NotWholeWav;
        result.message = e.what();
        return result;
    }
    // A sound the game would not play is caught here, before any of it is written; without a
    // hook it goes in as it is, as it always did.
    convert::ConvertedCopies copies;
    std::optional<File> converted;
    if (hooks.onUnready) {
        const gameready::Verdict verdict = gameready::checkFile(*chosen);
        if (!verdict.ready()) {
            switch (hooks.onUnready(*chosen, verdict)) {
            case UnreadyChoice::Refuse:
                result.outcome = ImportOutcome::NotGameReady;
                result.message = notGameReadyMessage(*chosen, verdict);
                return result;
            case UnreadyChoice::Cancel:
                result.outcome = ImportOutcome::Cancelled;
                return result;
            case UnreadyChoice::UseAsIs:
                break;
            case UnreadyChoice::Convert: {
                convert::ConvertedCopies::Copy copy;
                try {
                    copy = copies.make(*chosen, convert::onTheWayOptions());
                } catch (const IoError&) {
                    throw;
                } catch (const Error& e) {
                    // Too long even at the lowest quality that fits, or samples the decoder
                    // cannot read: nothing goes in, and the user is told why.
                    result.outcome = ImportOutcome::NotGameReady;
                    result.message = notGameReadyMessage(*chosen, verdict) + "\n" + e.what();
                    return result;
                }
                converted.emplace(copy.path, File::Mode::Read);
                image = wavimage::examine(*converted);
                result.conversion = convert::describePlan(copy.plan);
                break;
            }
            }
        }
    }

    if (files::isReadOnly(*chosen)) {
        log(readOnlyLogLine(*chosen));
        files::setReadOnly(*chosen, false);
    }
    log(importingLogLine(*chosen, request.sound.name, request.shownName));
    if (result.conversion) log(convertedLogLine(*chosen, *result.conversion));

    const std::int64_t newLength = image.length; // N
    // Lengths and positions are 32-bit fields: a result they cannot describe is not written.
    if (newLength > kMax32 || sourceSize - oldLength + newLength + 2 > kMax32)
        throw IoError::fromErrno("read", *chosen, EFBIG);
    result.newLength = newLength;

    File& out = tmp.file();
    wavimage::appendImage(out, converted ? *converted : wav, image);
    out.appendRange(*source, at + oldLength, sourceSize - (at + oldLength));
    source.reset();

    result.commonArchive = upperAscii(files::fileName(request.shownName)) == "COMMON.FFL";
    if (result.commonArchive)
        completeCommonArchive(out, request.fastFilePath);
    else
        completeSoundFastFile(out, request, newLength);
    tmp.commitOver(request.fastFilePath);

    result.outcome = ImportOutcome::Imported;
    return result;
}

} // namespace yp::importer
