/*
 * Holds what a command does with a WAV the game would not play. The two flags write one choice
 * into a shared UnreadyPolicy, which refuseOtherAudio reads; unreadyWav finds an unready WAV and
 * refuseUnready reports it.
 */
#include "cli/unready.hpp"

#include "cli/commands.hpp"
#include "platform/files.hpp"
#include "sound/incoming.hpp"
#include "sound/wavimage.hpp"

#include <CLI/CLI.hpp>

#include <iostream>

namespace yp::cli {

void addUnreadyFlags(CLI::App& cmd, UnreadyPolicy& policy) {
    using importer::UnreadyChoice;
    // The policy is captured by reference, so it must outlive the parse that runs these callbacks.
    CLI::Option* convert = cmd.add_flag_callback(
        "--convert", [&policy] { policy.choice = UnreadyChoice::Convert; },
        "Convert a WAV the game would not play into one it plays (16-bit PCM, or 8-bit for 8-bit input; "
        "mono or a lower rate, not below 11,025 Hz, when needed to fit the game's 250,000 data bytes)");
    CLI::Option* force = cmd.add_flag_callback(
        "--force", [&policy] { policy.choice = UnreadyChoice::UseAsIs; },
        "Write a WAV the game would not play as it is");
    convert->excludes(force);
    force->excludes(convert);
}

std::optional<gameready::Verdict> unreadyWav(const std::string& path) {
    try {
        // examine runs first, so only a whole WAV reaches the game-ready check; an Error from
        // either call gives nothing.
        wavimage::examine(File(path, File::Mode::Read));
        gameready::Verdict verdict = gameready::checkFile(path);
        if (!verdict.ready()) return verdict;
    } catch (const Error&) {
        // Not a whole WAV, or unreadable: refused as such further on.
    }
    return std::nullopt;
}

std::optional<int> refuseOtherAudio(const std::string& path, const UnreadyPolicy& policy) {
    // With --convert, audio that is no WAV goes on to be converted.
    if (policy.choice == importer::UnreadyChoice::Convert) return std::nullopt;
    const std::optional<gameready::Verdict> other = incoming::otherAudio(path);
    if (!other) return std::nullopt;
    std::cerr << path << ": " << other->text() << "\n--convert converts it into a sound the game plays.\n";
    return kExitRefused;
}

int refuseUnready(const std::string& path, const gameready::Verdict& verdict) {
    std::cerr << importer::notGameReadyMessage(path, verdict)
              << "\n--convert converts it into a sound the game plays; --force writes it as it is.\n";
    return kExitRefused;
}

} // namespace yp::cli
