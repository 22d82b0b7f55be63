#include "sound/backup.hpp"

#include "platform/ascii.hpp"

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
    if (existing && files::isRegularFile(*existing)) return existing;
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

BackupResult backupFastFile(const std::string& fastFilePath, const std::string& shownName,
                            const std::string& fastFileDir, const LogSink& log, const ProceedQuestion& ask) {
    return makeBackup(fastFilePath, shownName, fastFileDir, log, ask,
                      [](const std::string& from, const std::string& to) { files::copyFile(from, to, true); });
}

BackupResult backupBeforeReplace(const std::string& fastFilePath, const std::string& shownName,
                                 const std::string& fastFileDir, const LogSink& log, const ProceedQuestion& ask) {
    return makeBackup(fastFilePath, shownName, fastFileDir, log, ask, [](const std::string& from, const std::string& to) {
        if (!files::linkFile(from, to)) files::copyFile(from, to, true);
    });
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
    result.restoredPath = restoreTarget(backupPath, fastFileDir);
    try {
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
