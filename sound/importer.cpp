#include "sound/importer.hpp"

#include "fastfile/commonffl.hpp"
#include "platform/ascii.hpp"
#include "sound/convertedcopy.hpp"
#include "sound/extract.hpp"
#include "sound/rebuild.hpp"
#include "sound/wavimage.hpp"

#include <cerrno>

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

    rebuild::TempFile tmp(tempPathFor(request.fastFilePath));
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
    if (newLength > rebuild::kMax32 || sourceSize - oldLength + newLength + 2 > rebuild::kMax32)
        throw IoError::fromErrno("read", *chosen, EFBIG);
    result.newLength = newLength;

    File& out = tmp.file();
    wavimage::appendImage(out, converted ? *converted : wav, image);
    out.appendRange(*source, at + oldLength, sourceSize - (at + oldLength));
    source.reset();

    result.commonArchive = upperAscii(files::fileName(request.shownName)) == "COMMON.FFL";
    if (result.commonArchive)
        rebuild::completeCommonArchive(out, request.fastFilePath);
    else
        rebuild::completeSoundFastFile(out, request.fastFilePath, {{*request.index, request.sound.lengthpos, newLength}});
    tmp.commitOver(request.fastFilePath);

    result.outcome = ImportOutcome::Imported;
    return result;
}

} // namespace yp::importer
