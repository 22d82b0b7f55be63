#include "sound/incoming.hpp"

#include "sound/extract.hpp"

namespace yp::incoming {

std::string notGameReadyMessage(const std::string& wavPath, const gameready::Verdict& verdict) {
    return "The game will not play " + wavPath + ": " + verdict.text();
}

std::string convertedLogLine(const std::string& wavPath, const std::string& described) {
    return "Converted " + wavPath + " To " + described;
}

std::string preparedLogLine(const std::string& wavPath, const prepare::Report& report) {
    return "Prepared " + wavPath + ": " + report.text();
}

std::optional<Sound> Incoming::take(const std::string& path, const UnreadyDecider& decide,
                                    const convert::ProgressFn& progress, const Preparation* preparation) {
    // Only a whole WAV is looked at further: its verdict would be about bytes that are not there.
    try {
        wavimage::examine(File(path, File::Mode::Read));
    } catch (const FormatError&) {
        // Audio of another kind (FLAC, Ogg, MP3...) goes in only converted.
        const std::optional<gameready::Verdict> other = otherAudio(path);
        if (!other || !decide || decide(path, *other) != UnreadyChoice::Convert) throw;
        return take(path, *other, [](const std::string&, const gameready::Verdict&) { return UnreadyChoice::Convert; },
                    progress, preparation);
    }
    return take(path, gameready::checkFile(path), decide, progress, preparation);
}

std::optional<gameready::Verdict> otherAudio(const std::string& path) {
    try {
        const convert::Source source = convert::probe(path);
        // A WAV that is not whole is refused as such, never converted from what is left of it.
        if (source.format.rfind("WAV", 0) == 0) return std::nullopt;
        gameready::Verdict verdict;
        verdict.reasons = {source.format + ", not a WAV; the game plays only WAV files"};
        return verdict;
    } catch (const Error&) {
        return std::nullopt;
    }
}

namespace {

// The image of `file` as it would go in: its bytes up to the image's end, the RIFF size mended.
std::string imageBytes(const std::string& path, const wavimage::WavImage& image) {
    const File file(path, File::Mode::Read);
    std::string bytes(std::size_t(image.length), '\0');
    file.readAt(0, bytes.data(), bytes.size());
    if (bytes.size() >= 8) writeLE32(reinterpret_cast<unsigned char*>(bytes.data() + 4), std::int32_t(image.length - 8));
    return bytes;
}

} // namespace

std::optional<Sound> Incoming::take(const std::string& path, const gameready::Verdict& verdict,
                                    const UnreadyDecider& decide, const convert::ProgressFn& progress,
                                    const Preparation* preparation) {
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
    if (preparation && preparation->options.any()) {
        const std::string image = imageBytes(sound.bytesFrom, sound.image);
        prepare::Prepared prepared = prepare::prepareImage(
            image, preparation->options, preparation->reference ? &*preparation->reference : nullptr);
        sound.prepared = prepared.report;
        if (!prepared.report.unchanged) {
            sound.bytesFrom = copies_.place(path, prepared.wav);
            sound.image = wavimage::examine(File(sound.bytesFrom, File::Mode::Read));
        }
    }
    return sound;
}

prepare::Measure measureListedSound(const std::string& fflPath, std::int64_t offset, std::int64_t length,
                                    const std::string& soundName) {
    const std::string bytes = extract::readSound(fflPath, offset, length);
    try {
        return prepare::measureImage(bytes, false);
    } catch (const FormatError& e) {
        throw Refused("The loudness of " + soundName + " cannot be matched: " + e.what());
    }
}

bool unchanged(const Sound& sound) {
    try {
        return files::identityOf(sound.source) == sound.identity;
    } catch (const IoError&) {
        return false;
    }
}

} // namespace yp::incoming
