#include "game/gamesession.hpp"

#include "fastfile/catalogue.hpp"
#include "fastfile/commonffl.hpp"
#include "mods/record.hpp"
#include "platform/writing.hpp"
#include "sound/extract.hpp"
#include "sound/wavinfo.hpp"

#include <algorithm>

namespace yp {

GameSession::GameSession() = default;

template <class F> void GameSession::notify(F&& f) {
    // A listener may remove itself while being told: walk a copy.
    const std::vector<SessionListener*> listeners = listeners_;
    for (SessionListener* l : listeners)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) f(*l);
}

void GameSession::addListener(SessionListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void GameSession::removeListener(SessionListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void GameSession::setGameDirectory(const std::string& dir) {
    gameDirectory_ = dir;
    notify([](SessionListener& l) { l.foldersChanged(); });
}

void GameSession::setFastFileFolder(const std::string& dir) {
    fastFileFolder_ = dir;
    notify([](SessionListener& l) { l.foldersChanged(); });
}

void GameSession::loadCatalogue() {
    std::optional<Catalogue> read = readCatalogue(fastFileFolder_);
    if (!read) {
        catalogue_.clear();
        catalogueMissing_ = true;
    } else {
        // The records past the sound lines are empty: only the counted ones are entries.
        const std::size_t entries = std::min(read->fflup.size(), std::size_t(std::max(read->count, 0)));
        read->fflup.resize(entries);
        catalogue_ = std::move(read->fflup);
        catalogueMissing_ = false;
    }
    notify([](SessionListener& l) { l.catalogueChanged(); });
}

void GameSession::log(const std::string& line) {
    notify([&](SessionListener& l) { l.logLine(line); });
}

void GameSession::open(const std::string& path, const std::function<void(const FastFileRefused&)>& tellRefusal) {
    if (!files::exists(path) || files::isDirectory(path)) throw Refused(kMissingFastFile);
    // A named pipe or a device under a fast file's name is refused here, opened without waiting,
    // before anything is done to it or said of it.
    files::requireRegularFile(path);
    openPath_ = path;

    // Fast files are opened for writing too; one copied from a CD comes read-only.
    if (files::isReadOnly(path)) {
        log(path + " Is Read Only, Fixing");
        files::setReadOnly(path, false);
    }
    log("Attempting to open " + path);
    selected_.reset();
    notify([&](SessionListener& l) { l.openStarted(path); });
    std::optional<File> file;
    file.emplace(path, File::Mode::ReadWrite);
    const files::FileIdentity identity = files::identityOf(path);

    SoundListingEvents events;
    events.onFileId = [&](const std::string& id) { log("File Id = " + latin1ToUtf8(id)); };
    events.onAccepted = [&](FastFileKind kind, std::int32_t count) {
        SessionListing started;
        started.path = path;
        started.kind = kind;
        started.identity = identity;
        started.shownName = importer::shownFastFileName(path);
        if (kind == FastFileKind::Common) {
            log(started.shownName);
            // The window's table for COMMON.FFL has 136 records, the ones after the last sound
            // empty; an archive with more sounds gets a record for each.
            started.wavrec.assign(commonffl::kDesignedRecords, WavRec{});
        } else {
            log("Is A Fast File");
            // A negative count lists no sounds at all.
            started.count = std::max(count, 0);
        }
        listing_ = std::move(started);
        open_ = true;
        notify([&](SessionListener& l) { l.listingStarted(listing_); });
    };
    events.onSound = [&](const WavRec& rec, std::size_t index) {
        if (index < listing_.wavrec.size() && listing_.kind == FastFileKind::Common)
            listing_.wavrec[index] = rec;
        else
            listing_.wavrec.push_back(rec);
        listing_.listed = index + 1;
        if (listing_.kind == FastFileKind::Common) listing_.count = std::int32_t(index + 1);
        // A sound fast file selects its first sound as soon as it is listed.
        if (index == 0 && listing_.kind == FastFileKind::Sound) selected_ = 0;
        notify([&](SessionListener& l) { l.soundListed(rec, index); });
    };

    SoundListing read;
    try {
        read = listSounds(*file, path, events);
        listing_.verdicts = checkListedSounds(*file);
    } catch (const FastFileRefused& e) {
        if (tellRefusal) tellRefusal(e);
        log(e.reason == rffl::Refusal::NotFastFile ? "Is Not Fast File" : "Is Not SOUND Fast File");
        file.reset();
        resetView();
        throw;
    }
    // A failed read leaves the sounds read so far listed and the listing incomplete.
    file.reset();
    listing_.complete = true;
    if (listing_.listed > 0) listing_.description = describeFastFile(path, listing_.wavrec.front().path);
    else if (listing_.kind == FastFileKind::Common) listing_.description = kCommonDescription;
    // COMMON.FFL selects its first sound once it is read to its end; an end inside a name
    // selects nothing.
    listing_.endedInsideName = read.endedInsideName;
    if (listing_.kind == FastFileKind::Common && !read.endedInsideName && listing_.listed > 0) selected_ = 0;
    notify([&](SessionListener& l) { l.listingFinished(listing_); });
}

void GameSession::reload() {
    if (openPath_.empty()) throw Refused(importer::kNoFastFileOpen);
    open(openPath_);
}

bool GameSession::changedOnDisk() const {
    if (!open_) return false;
    try {
        return files::identityOf(listing_.path) != listing_.identity;
    } catch (const IoError&) {
        return true; // gone or unreadable: not the file that was listed
    }
}

void GameSession::resetView() {
    open_ = false;
    selected_.reset();
    notify([](SessionListener& l) { l.viewReset(); });
}

void GameSession::beginFastFileChoice(std::optional<std::size_t> entry) {
    notify([&](SessionListener& l) { l.fastFileChoiceStarted(entry); });
}

void GameSession::endFastFileChoice() {
    notify([](SessionListener& l) { l.fastFileChoiceEnded(); });
}

SoundDetails GameSession::soundDetails(std::size_t index) const {
    if (index >= listing_.wavrec.size()) throw Refused(importer::kNoWavSelected);
    return readSoundDetails(openPath_, listing_.wavrec[index]);
}

namespace {

// A sound whose chunks cannot be read is no sound the game plays either: the failure is its
// reason.
gameready::Verdict unreadable(const IoError& e) {
    gameready::Verdict verdict;
    verdict.reasons.push_back(e.message);
    return verdict;
}

gameready::Verdict checkSound(const File& file, const WavRec& rec) {
    try {
        return gameready::checkImage(file, rec.offset, rec.length);
    } catch (const IoError& e) {
        return unreadable(e);
    }
}

} // namespace

std::vector<gameready::Verdict> GameSession::checkListedSounds(const File& file) const {
    // Only the headers are read, a few small reads per sound, so the whole list is checked
    // while the file is still open from its listing.
    std::vector<gameready::Verdict> verdicts;
    const std::size_t n = std::min(listing_.listed, listing_.wavrec.size());
    verdicts.reserve(n);
    for (std::size_t i = 0; i < n; ++i) verdicts.push_back(checkSound(file, listing_.wavrec[i]));
    return verdicts;
}

SoundDetails readSoundDetails(const std::string& fflPath, const WavRec& rec) {
    SoundDetails details;
    details.name = rec.name;
    details.path = rec.path;
    details.length = rec.length;
    details.lines = wavinfo::readWavInfo(fflPath, rec.offset);
    try {
        details.verdict = checkSound(File(fflPath, File::Mode::Read), rec);
    } catch (const IoError& e) {
        details.verdict = unreadable(e);
    }
    return details;
}

std::optional<std::string> GameSession::originalSound(std::size_t index) const {
    if (!open_ || index >= listing_.wavrec.size()) return std::nullopt;
    const std::optional<std::string> backup = backup::findBackup(listing_.shownName, backupFolder());
    if (!backup) return std::nullopt;
    // A backup that is not a fast file of the same kind, or is cut short, holds no original.
    try {
        const SoundListing listed = listSounds(File(*backup, File::Mode::Read), listing_.kind);
        if (index >= listed.recs.size() || listed.recs[index].name != listing_.wavrec[index].name) return std::nullopt;
        return extract::readSound(*backup, listed.recs[index].offset, listed.recs[index].length);
    } catch (const FormatError&) {
        return std::nullopt;
    } catch (const Refused&) {
        return std::nullopt;
    }
}

std::string GameSession::backupFolder() const {
    return fastFileFolder_.empty() ? files::parentDir(openPath_) : fastFileFolder_;
}

importer::ImportResult GameSession::importWav(const importer::ImportHooks& hooks, const RelistHooks& relist) {
    importer::ImportRequest request;
    request.index = selected_;
    request.nothingOpen = !open_;
    if (open_) {
        request.shownName = listing_.shownName;
        request.kind = listing_.kind;
        request.listedAs = listing_.identity;
    }
    request.fastFilePath = openPath_;
    request.fastFileDir = backupFolder();
    if (const WavRec* rec = selectedRecord()) {
        request.sound = *rec;
        // The log line names the sound as the list shows it; every line goes to the log as UTF-8.
        request.sound.name = latin1ToUtf8(rec->name);
        request.shownLength = rec->length;
    }
    // A user who has sound mods gets a restore point of the import, as from the command line.
    // The sound is kept once the WAV is chosen (not while the user is still choosing), and the
    // folder is held from then until the change is recorded, so what is kept is what the write
    // replaced.
    std::optional<files::FolderLock> lock;
    std::unique_ptr<mods::Recording> recording;
    importer::ImportHooks recorded = hooks;
    if (open_ && selected_ && hooks.chooseWav) {
        recorded.chooseWav = [&, index = *selected_]() -> std::optional<std::string> {
            std::optional<std::string> chosen = hooks.chooseWav();
            if (chosen) {
                lock.emplace(files::parentDir(request.fastFilePath));
                recording = mods::Recording::begin(request.fastFilePath, {index}, [this](const std::string& m) { log(m); });
            }
            return chosen;
        };
    }
    importer::ImportResult result = importer::importWav(request, recorded);
    if (result.outcome == importer::ImportOutcome::Imported) {
        if (recording) recording->finish("import " + files::fileName(result.wavPath) + " into " + request.shownName);
        lock.reset();
        relistAfterWrite(request.fastFilePath, relist);
    }
    return result;
}

backup::RestoreResult GameSession::restoreBackup(const std::string& backupPath) {
    backup::RestoreResult result = backup::restoreBackup(backupPath, fastFileFolder_);
    if (result.outcome == backup::RestoreOutcome::Restored) fastFileWritten(result.restoredPath);
    return result;
}

pack::ExtractAllResult GameSession::extractAll(const std::string& dir, const pack::PackProgress& progress) const {
    if (!open_) throw Refused(importer::kNoFastFileOpen);
    // Only the records read from the file are sounds: COMMON.FFL's table runs on with empty ones.
    const std::vector<WavRec> sounds(listing_.wavrec.begin(),
                                     listing_.wavrec.begin() + std::ptrdiff_t(std::min(listing_.listed, listing_.wavrec.size())));
    return pack::extractAll(openPath_, listing_.shownName, sounds, dir, progress);
}

pack::ApplyPlan GameSession::planPack(const std::string& dir) const {
    if (!open_) throw Refused(importer::kNoFastFileOpen);
    return pack::planApply(openPath_, dir);
}

pack::ApplyResult GameSession::applyPack(const pack::ApplyPlan& plan, bool convert, const backup::LogSink& log,
                                         const backup::ProceedQuestion& askProceed, const pack::PackProgress& progress,
                                         const RelistHooks& relist, const prepare::Options& prepare) {
    if (!open_) throw Refused(importer::kNoFastFileOpen);
    pack::ApplyOptions options;
    options.prepare = prepare;
    options.shownName = listing_.shownName;
    // The backup goes where the import puts it.
    options.fastFileDir = backupFolder();
    options.convert = convert;
    options.log = log;
    options.askProceed = askProceed;
    options.progress = progress;
    // A restore point of the apply, for a user who has sound mods, as from the command line.
    std::optional<files::FolderLock> lock(std::in_place, files::parentDir(plan.fastFilePath));
    std::vector<std::size_t> indices;
    for (const pack::PlannedChange& c : plan.changes) indices.push_back(c.index);
    const std::unique_ptr<mods::Recording> recording =
        mods::Recording::begin(plan.fastFilePath, indices, [this](const std::string& m) { this->log(m); });
    pack::ApplyResult result = pack::applyPack(plan, options);
    if (result.outcome == pack::ApplyOutcome::Applied) {
        if (recording) {
            std::string dir = plan.packDir;
            while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
            recording->finish("apply " + files::fileName(dir) + " to " + options.shownName);
        }
        lock.reset();
        relistAfterWrite(plan.fastFilePath, relist);
    }
    return result;
}

bool GameSession::registerFastFile(const EditorDocument& doc, const RegistrationUi& ui) {
    const bool written =
        yp::registerFastFile(registrationInputOf(doc, catalogue_, catalogueCount()), ui, fastFileFolder_);
    if (written) loadCatalogue();
    return written;
}

void GameSession::select(std::optional<std::size_t> index) {
    if (index && *index >= listing_.wavrec.size()) index.reset();
    selected_ = index;
    notify([&](SessionListener& l) { l.selectionChanged(selected_); });
}

const WavRec* GameSession::selectedRecord() const {
    return selected_ && *selected_ < listing_.wavrec.size() ? &listing_.wavrec[*selected_] : nullptr;
}

void GameSession::fastFileWritten(const std::string& path) {
    notify([&](SessionListener& l) { l.fastFileWritten(path); });
}

void GameSession::relistAfterWrite(const std::string& path, const RelistHooks& hooks) {
    fastFileWritten(path);
    if (path != openPath_) return;
    if (hooks.before) hooks.before();
    try {
        open(path, hooks.tellRefusal);
    } catch (const Error&) {
        if (hooks.failed) hooks.failed(std::current_exception());
    }
    if (hooks.after) hooks.after();
}

void GameSession::appendPatchMember(const std::string& sourcePath, PatchR rec) {
    patch_.append(sourcePath, std::move(rec));
    notify([](SessionListener& l) { l.patchChanged(); });
}

void GameSession::removePatchMember(std::size_t k) {
    patch_.remove(k);
    notify([](SessionListener& l) { l.patchChanged(); });
}

} // namespace yp
