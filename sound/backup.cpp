#include "sound/backup.hpp"

#include "fastfile/listing.hpp"
#include "platform/ascii.hpp"
#include "platform/writing.hpp"

#include <cerrno>
#include <exception>

namespace yp::backup {

namespace {

std::string withoutLastFour(const std::string& name) {
    return name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
}

bool hasBakExtension(const std::string& name) {
    return name.size() >= 4 && equalsIgnoringCase(name.substr(name.size() - 4), ".bak");
}

} // namespace

std::string backupName(const std::string& shownName) {
    return withoutLastFour(files::fileName(shownName)) + ".bak";
}

std::string restoredName(const std::string& backupName) {
    return withoutLastFour(files::fileName(backupName)) + ".ffl";
}

std::optional<std::string> findBackup(const std::string& shownName, const std::string& fastFileDir) {
    const auto existing = files::findCaseInsensitive(fastFileDir, backupName(shownName));
    if (existing && files::exists(*existing) && !files::isDirectory(*existing)) return existing;
    return std::nullopt;
}

std::string restoreTarget(const std::string& backupPath, const std::string& fastFileDir) {
    const std::string name = restoredName(backupPath);
    return files::findCaseInsensitive(fastFileDir, name).value_or(files::join(fastFileDir, name));
}

std::string existsLogLine(const std::string& backupName) { return "Backup " + backupName + " Exists"; }

std::string backedUpLogLine(const std::string& shownName) { return upperAscii(shownName) + " Backed Up"; }

std::string cannotBackupQuestion(const std::string& shownName) {
    return "Cannot Backup " + shownName + " Proceed?";
}

namespace {

// Makes the backup through `make(from, to)` unless one exists, telling the log and asking as the
// import always has.
BackupResult makeBackup(const std::string& fastFilePath, const std::string& shownName, const std::string& fastFileDir,
                        const LogSink& log, const ProceedQuestion& ask,
                        const std::function<void(const std::string& from, const std::string& to)>& make) {
    BackupResult result;
    // A folder that cannot even be opened cannot take a backup either: the question below says so.
    std::optional<files::FolderLock> lock;
    try {
        lock.emplace(fastFileDir);
    } catch (const IoError&) {
    }
    const std::string name = backupName(shownName);
    const auto existing = files::findCaseInsensitive(fastFileDir, name);
    // Only a file holding bytes is a backup: a link to one restores what it points at, but a
    // folder or a link to nothing cannot be restored, and it also takes the name the copy needs.
    if (existing && files::isRegularFile(*existing)) {
        result.backupPath = *existing;
        if (log) log(existsLogLine(name));
        return result;
    }
    result.backupPath = existing.value_or(files::join(fastFileDir, name));
    try {
        if (existing)
            throw IoError::fromErrno("create", *existing, files::isDirectory(*existing) ? EISDIR : EEXIST);
        make(fastFilePath, result.backupPath);
        result.outcome = BackupOutcome::Made;
        if (log) log(backedUpLogLine(shownName));
    } catch (const IoError&) {
        const bool goOn = ask && ask(cannotBackupQuestion(shownName));
        result.outcome = goOn ? BackupOutcome::FailedGoOn : BackupOutcome::FailedAbandoned;
    }
    return result;
}

} // namespace

namespace {

// The backup's name appears only once it holds the whole file: a kill half-way through the copy
// leaves no backup rather than a short one that a restore would later put over the fast file.
void copyWhole(const std::string& from, const std::string& to) {
    const File source(from, File::Mode::Read);
    files::TempFile copy(to);
    copy.file().appendRange(source, 0, source.size());
    copy.seal(from);
    copy.publishAs(to);
}

} // namespace

BackupResult backupFastFile(const std::string& fastFilePath, const std::string& shownName,
                            const std::string& fastFileDir, const LogSink& log, const ProceedQuestion& ask) {
    return makeBackup(fastFilePath, shownName, fastFileDir, log, ask, copyWhole);
}

BackupResult backupBeforeReplace(const std::string& fastFilePath, const std::string& shownName,
                                 const std::string& fastFileDir, const LogSink& log, const ProceedQuestion& ask) {
    return makeBackup(fastFilePath, shownName, fastFileDir, log, ask, [](const std::string& from, const std::string& to) {
        if (!files::linkFile(from, to)) return copyWhole(from, to);
        files::syncFolder(files::parentDir(to));
    });
}

void requireWholeBackup(const std::string& backupPath) {
    std::string why;
    try {
        const File backup(backupPath, File::Mode::Read);
        const SoundListing listing = listSounds(backup, fastFileKindOf(restoredName(backupPath)));
        const std::int64_t size = backup.size();
        for (const WavRec& rec : listing.recs)
            if (rec.length < 0 || std::int64_t(rec.offset) + rec.length > size) why = kReadBeyondEnd;
    } catch (const PartialListing& e) {
        why = e.message;
    } catch (const FastFileRefused& e) {
        why = e.what();
    }
    if (!why.empty())
        throw Refused(files::fileName(backupPath) + " is not a whole fast file (" + why +
                      "): it was not restored, and the fast file is as it was.");
}

std::vector<std::string> listBackups(const std::string& dir) {
    std::vector<std::string> out;
    for (const std::string& name : files::listDir(dir))
        if (hasBakExtension(name) && files::isRegularFile(files::join(dir, name))) out.push_back(name);
    return out;
}

RestoreResult restoreBackup(const std::string& backupPath, const std::string& fastFileDir, const BackupKept& kept) {
    RestoreResult result;
    if (backupPath.empty()) {
        result.message = kNoBackupSelected;
        return result;
    }
    const std::string name = restoredName(backupPath);
    const files::FolderLock lock(fastFileDir);
    result.restoredPath = restoreTarget(backupPath, fastFileDir);
    try {
        // A backup cut short (a copy killed half-way by an older version, a full disk) would
        // put a fast file with sounds missing in place of a whole one.
        requireWholeBackup(backupPath);
        const File backup(backupPath, File::Mode::Read);
        files::atomicReplace(result.restoredPath, [&](File& out) { out.appendRange(backup, 0, backup.size()); });
    } catch (const IoError&) {
        std::throw_with_nested(Refused(kCouldNotRestore));
    }
    result.outcome = RestoreOutcome::Restored;
    result.message = name + " Restored!";
    try {
        files::removeFile(backupPath);
        files::syncFolder(files::parentDir(backupPath));
    } catch (const IoError& e) {
        if (kept) kept(e);
    }
    return result;
}

} // namespace yp::backup
