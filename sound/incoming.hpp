#pragma once
// The one way a sound comes into a fast file, whoever brings it (the import, a sound pack, the
// editor's Add, `yowlpad-cli build`): it is read, checked to be a whole WAV, checked against the
// game's rules and, when the game would not play it and the user says so, converted into a
// sound it plays. All of it happens before anything is written, so every question the user is
// asked is answered while the fast file is still untouched.
//
// What goes in is the sound's consistent image (sound/wavimage.hpp) of the user's file or of
// its converted copy; the copies live in a private folder as long as the Incoming that made
// them, which the writer keeps until the fast file is written.
#include "platform/error.hpp"
#include "platform/files.hpp"
#include "sound/convert.hpp"
#include "sound/convertedcopy.hpp"
#include "sound/gameready.hpp"
#include "sound/prepare.hpp"
#include "sound/wavimage.hpp"

#include <functional>
#include <optional>
#include <string>

namespace yp::incoming {

// What to do with a WAV the game would not play.
enum class UnreadyChoice {
    Convert,  // convert it into a game-ready WAV (choosing a quality that fits) and take that
    UseAsIs,  // take its bytes as they are
    Cancel,   // as if no file had been chosen
    Refuse,   // refuse it, naming the reasons
};

using UnreadyDecider = std::function<UnreadyChoice(const std::string& wavPath, const gameready::Verdict& verdict)>;

// How a sound is prepared for the game's mix on its way in (sound/prepare.hpp), and the sound
// it is matched to: the one it replaces.
struct Preparation {
    prepare::Options options;
    std::optional<prepare::Measure> reference;
};

// "Prepared <path>: <report>", logged after the line that names the sound replaced.
std::string preparedLogLine(const std::string& wavPath, const prepare::Report& report);

// The refusal of a WAV the game would not play: "The game will not play <path>: <reasons>".
std::string notGameReadyMessage(const std::string& wavPath, const gameready::Verdict& verdict);
// "Converted <path> To <what was written>", logged after the line that names the sound replaced.
std::string convertedLogLine(const std::string& wavPath, const std::string& described);

// A sound the game would not play, refused (by the user's answer, or because converting it
// failed): what() holds the reasons.
struct NotGameReady : Refused {
    using Refused::Refused;
};

struct Sound {
    std::string source;                  // the user's file
    files::FileIdentity identity;        // that file when it was taken: a change since refuses the write
    gameready::Verdict verdict;          // the game's verdict on the user's file
    std::string bytesFrom;               // the file whose image goes in: `source` or its converted copy
    wavimage::WavImage image;            // of `bytesFrom`
    std::optional<convert::Plan> conversion; // what a conversion wrote
    std::optional<std::string> described;    // convert::describePlan of it
    std::optional<prepare::Report> prepared; // what preparing it did, when it was asked for
};

class Incoming {
public:
    Incoming() = default;
    Incoming(const Incoming&) = delete;
    Incoming& operator=(const Incoming&) = delete;

    // Takes the sound at `path`. Audio of another kind (FLAC, Ogg, MP3...) is offered to
    // `decide` as a sound the game would not play, and goes in only when it says Convert.
    // Throws FormatError for a file that is not a whole WAV (nor audio converted), IoError
    // when it cannot be read, NotGameReady when the game would not play it and `decide` said
    // Refuse or the conversion cannot be made (too long even at the lowest quality, samples the
    // decoder cannot read), convert::Cancelled when a conversion was cancelled through
    // `progress`. Nothing comes back when `decide` said Cancel. Without `decide`, a sound the
    // game would not play is taken as it is.
    // With `preparation`, the sound (converted or not) is then prepared for the game's mix; a
    // level out of range is Refused.
    std::optional<Sound> take(const std::string& path, const UnreadyDecider& decide = {},
                              const convert::ProgressFn& progress = {}, const Preparation* preparation = nullptr);
    // The same, with the verdict already worked out (a plan made earlier).
    std::optional<Sound> take(const std::string& path, const gameready::Verdict& verdict,
                              const UnreadyDecider& decide, const convert::ProgressFn& progress = {},
                              const Preparation* preparation = nullptr);

private:
    convert::ConvertedCopies copies_;
};

// For a file that is audio the converter reads but no WAV: the game's verdict on it (not played,
// and why). Nothing for a WAV, or for what the converter cannot read either.
std::optional<gameready::Verdict> otherAudio(const std::string& path);

// Whether the user's file is still the one taken (its size and modification time).
bool unchanged(const Sound& sound);

// The measure of the sound at `offset` of the fast file `fflPath`, `length` bytes: what a sound
// coming in to replace it is matched to. Throws Refused naming it when it cannot be decoded,
// IoError when it cannot be read.
prepare::Measure measureListedSound(const std::string& fflPath, std::int64_t offset, std::int64_t length,
                                    const std::string& soundName);

} // namespace yp::incoming
