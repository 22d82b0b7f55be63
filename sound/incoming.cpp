#include "sound/incoming.hpp"

#include "platform/quoting.hpp"

namespace yp::incoming {

std::string notGameReadyMessage(const std::string& wavPath, const gameready::Verdict& verdict) {
    // The path may come from a pack's manifest: shown as every text from a file is.
    return "The game will not play " + escapedText(wavPath) + ": " + verdict.text();
}

std::string convertedLogLine(const std::string& wavPath, const std::string& described) {
    return "Converted " + wavPath + " To " + described;
}

std::optional<Sound> Incoming::take(const std::string& path, const UnreadyDecider& decide,
                                    const convert::ProgressFn& progress) {
    // Only a whole WAV is looked at further: its verdict would be about bytes that are not there.
    wavimage::examine(File(path, File::Mode::Read));
    return take(path, gameready::checkFile(path), decide, progress);
}

std::optional<Sound> Incoming::take(const std::string& path, const gameready::Verdict& verdict,
                                    const UnreadyDecider& decide, const convert::ProgressFn& progress) {
    Sound sound;
    sound.source = path;
    sound.identity = files::identityOf(path);
    sound.verdict = verdict;
    sound.bytesFrom = path;
    if (!verdict.ready() && decide) {
        switch (decide(path, verdict)) {
        case UnreadyChoice::Refuse: throw NotGameReady(notGameReadyMessage(path, verdict));
        case UnreadyChoice::Cancel: return std::nullopt;
        case UnreadyChoice::UseAsIs: break;
        case UnreadyChoice::Convert: {
            convert::ConvertedCopies::Copy copy;
            try {
                copy = copies_.make(path, convert::onTheWayOptions(), progress);
            } catch (const IoError&) {
                throw;
            } catch (const convert::Cancelled&) {
                throw;
            } catch (const Error& e) {
                // Too long even at the lowest quality that fits, or samples the decoder cannot
                // read: nothing goes in, and the user is told why.
                throw NotGameReady(notGameReadyMessage(path, verdict) + "\n" + e.what());
            }
            sound.bytesFrom = copy.path;
            sound.conversion = copy.plan;
            sound.described = convert::describePlan(copy.plan);
            break;
        }
        }
    }
    sound.image = wavimage::examine(File(sound.bytesFrom, File::Mode::Read));
    return sound;
}

bool unchanged(const Sound& sound) {
    try {
        return files::identityOf(sound.source) == sound.identity;
    } catch (const IoError&) {
        return false;
    }
}

} // namespace yp::incoming
