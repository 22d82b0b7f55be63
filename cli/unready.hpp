#pragma once
// What `import` and `build` do with a WAV the game would not play: refuse it (the default),
// convert it on the way (--convert) or write it as it is (--force).
#include "sound/gameready.hpp"
#include "sound/importer.hpp"

#include <optional>
#include <string>

namespace CLI { class App; }

namespace yp::cli {

// The answer the import's onUnready hook gives: Refuse, Convert (--convert) or UseAsIs (--force).
struct UnreadyPolicy {
    importer::UnreadyChoice choice = importer::UnreadyChoice::Refuse;
};

// Adds --convert and --force to `cmd`, each excluding the other.
void addUnreadyFlags(CLI::App& cmd, UnreadyPolicy& policy);

// A whole WAV the game would not play: its verdict. Nothing for a game-ready WAV, and nothing
// for a file that cannot be read or is no whole WAV: the command's own refusal of it speaks then.
std::optional<gameready::Verdict> unreadyWav(const std::string& path);

// Prints the refusal of `path` on stderr, with the way round it, and gives kExitRefused.
int refuseUnready(const std::string& path, const gameready::Verdict& verdict);

// Audio that is no WAV (FLAC, Ogg, MP3...) goes in only with --convert: without it, the refusal,
// pointing at --convert, and kExitRefused; nothing when it may go on (a WAV, or --convert).
std::optional<int> refuseOtherAudio(const std::string& path, const UnreadyPolicy& policy);

} // namespace yp::cli
