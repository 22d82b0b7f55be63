#include "sound/importer.hpp"

#include "fastfile/commonffl.hpp"
#include "platform/ascii.hpp"
#include "platform/quoting.hpp"
#include "sound/extract.hpp"
#include "sound/replace.hpp"

namespace yp::importer {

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
    // The sound's name is the fast file's text: quoted, as every text from a file is.
    return "Importing " + wavPath + " To Overwrite " + quotedText(soundName) + " In " + files::fileName(shownName);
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

    // The file as listed: whatever happens to it while the user chooses is caught before writing.
    const files::FileIdentity listedAs = request.listedAs ? *request.listedAs : files::identityOf(request.fastFilePath);

    result.backup = backup::backupFastFile(request.fastFilePath, request.shownName, request.fastFileDir,
                                           hooks.log, hooks.askProceed);
    if (!result.backup.goOn()) {
        result.outcome = ImportOutcome::BackupDeclined;
        return result;
    }

    // A sound whose bytes are not all in the file is refused before the user chooses anything.
    extract::checkSoundRange(File(request.fastFilePath, File::Mode::Read), request.sound.offset, request.shownLength);

    const std::optional<std::string> chosen = hooks.chooseWav ? hooks.chooseWav() : std::nullopt;
    if (!chosen) {
        result.outcome = ImportOutcome::Cancelled;
        return result;
    }
    result.wavPath = *chosen;
    if (!isWavFileName(*chosen) && !(hooks.anyAudio && incoming::otherAudio(*chosen))) {
        result.outcome = ImportOutcome::NotAWav;
        result.message = kSelectAWav;
        return result;
    }
    // Only a whole WAV goes in, and only as the game will walk it: COMMON.FFL is walked by the
    // RIFF size, so a WAV whose RIFF size disagrees with its bytes would break every later sound.
    incoming::Preparation preparation{hooks.chosenPreparation ? hooks.chosenPreparation() : hooks.prepare, std::nullopt};
    if (preparation.options.matchReference)
        preparation.reference = incoming::measureListedSound(request.fastFilePath, request.sound.offset,
                                                             request.shownLength, request.sound.name);
    incoming::Incoming in;
    std::optional<incoming::Sound> sound;
    try {
        sound = in.take(*chosen, hooks.onUnready, hooks.conversionProgress, &preparation);
    } catch (const FormatError& e) {
        result.outcome = ImportOutcome::NotWholeWav;
        result.message = e.what();
        return result;
    } catch (const incoming::NotGameReady& e) {
        result.outcome = ImportOutcome::NotGameReady;
        result.message = e.what();
        return result;
    } catch (const convert::Cancelled&) {
        result.outcome = ImportOutcome::Cancelled;
        return result;
    }
    if (!sound) {
        result.outcome = ImportOutcome::Cancelled;
        return result;
    }
    result.conversion = sound->described;
    result.prepared = sound->prepared;

    if (files::isReadOnly(*chosen)) {
        log(readOnlyLogLine(*chosen));
        files::setReadOnly(*chosen, false);
        sound->identity = files::identityOf(*chosen);
    }

    replace::Plan plan;
    plan.fastFilePath = request.fastFilePath;
    plan.kind = request.kind;
    plan.identity = listedAs;
    plan.changes.push_back({*request.index, request.sound, &*sound});
    // The length label's L is the length replaced.
    plan.changes.back().rec.length = request.shownLength;
    replace::Options options;
    options.shownName = request.shownName;
    options.backupDir = request.fastFileDir;
    options.log = hooks.log;
    if (replace::write(plan, options).outcome != replace::Outcome::Written) {
        result.outcome = ImportOutcome::Cancelled;
        return result;
    }
    result.newLength = sound->image.length;
    result.commonArchive = request.kind == FastFileKind::Common;
    result.outcome = ImportOutcome::Imported;
    return result;
}

} // namespace yp::importer
