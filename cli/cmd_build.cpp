// yowlpad-cli build OUT.ffl [--path P] [--convert|--force] WAV...
// Composes a sound fast file from WAV files, as the fast-file editor does with file rows: each
// WAV becomes one entry named "P\<file name>" (P is sound\Env\MyLevel unless given), and the
// file is written by the editor's writer. Files of 1,000,000 bytes or more are taken without
// the editor's question: naming them here is the answer. Like the editor, it refuses a path or
// a file name that the written file would list differently, and any file that is not a whole
// WAV; each WAV is written as the game walks it (its RIFF size matching its bytes). A WAV the
// game would not play is refused before anything is written, unless --convert (a game-ready
// copy goes in under the original's name) or --force (it goes in as it is).
#include "cli/commands.hpp"
#include "cli/preparing.hpp"
#include "cli/unready.hpp"
#include "editor/document.hpp"
#include "editor/names.hpp"
#include "editor/writer.hpp"
#include "fastfile/listing.hpp"
#include "platform/ascii.hpp"
#include "platform/error.hpp"
#include "platform/files.hpp"
#include "sound/incoming.hpp"

#include <CLI/CLI.hpp>
#include <iostream>
#include <map>
#include <memory>

namespace yp::cli {
namespace {

struct BuildOptions {
    std::string out;
    std::string path = kDefaultInternalPath;
    std::vector<std::string> wavs;
    UnreadyPolicy unready;
    PrepareFlags prepare;
};

// With --match-loudness, a WAV replaces the sound of the same internal name in the OUT that is
// there: that sound's measure, by upper-case internal name. Nothing when OUT is new.
std::map<std::string, prepare::Measure> soundsReplaced(const BuildOptions& o) {
    std::map<std::string, prepare::Measure> out;
    if (!files::isRegularFile(o.out)) return out;
    for (const WavRec& rec : listSounds(o.out).recs) {
        const std::string name = rec.path + "\\" + rec.name;
        out.emplace(upperAscii(name), incoming::measureListedSound(o.out, rec.offset, rec.length, latin1ToUtf8(name)));
    }
    return out;
}

int runBuild(const BuildOptions& o) {
    try {
        names::checkInternalPath(o.path);
        EditorDocument doc;
        doc.fflpath = o.path;
        const prepare::Options wanted = o.prepare.resolved();
        const std::map<std::string, prepare::Measure> replaced =
            wanted.matchReference ? soundsReplaced(o) : std::map<std::string, prepare::Measure>{};
        // Lives until the file is written: the converted rows read their bytes from it.
        incoming::Incoming in;
        std::vector<std::string> converted;
        for (const auto& wav : o.wavs)
            if (const std::optional<int> refused = refuseOtherAudio(wav, o.unready)) return *refused;
        for (const auto& wav : o.wavs) {
            // Audio of another kind, converted: its entry is named as its converted copy, ".wav".
            if (incoming::otherAudio(wav)) {
                const std::optional<incoming::Sound> sound =
                    in.take(wav, [](const std::string&, const gameready::Verdict&) { return importer::UnreadyChoice::Convert; });
                doc.examineWav(sound->bytesFrom);
                doc.addWavRow(sound->bytesFrom);
                converted.push_back(wav + ": converted to " + *sound->described);
                continue;
            }
            try {
                doc.examineWav(wav);
            } catch (const Refused& e) {
                // Which of the files given it was.
                std::cerr << e.what() << " (" << wav << ")\n";
                return kExitRefused;
            }
            incoming::Preparation preparation{wanted, std::nullopt};
            if (wanted.matchReference) {
                const auto found = replaced.find(upperAscii(o.path + "\\" + files::fileName(wav)));
                if (found != replaced.end()) preparation.reference = found->second;
                else preparation.options.matchReference = false;  // a new sound: nothing to match
            }
            std::optional<incoming::Sound> sound;
            try {
                sound = in.take(wav, [&](const std::string&, const gameready::Verdict&) { return o.unready.choice; },
                                {}, &preparation);
            } catch (const incoming::NotGameReady& e) {
                if (o.unready.choice == importer::UnreadyChoice::Refuse)
                    return refuseUnready(wav, gameready::checkFile(wav));
                // Too long even at the lowest quality it may choose, naming the file.
                throw;
            }
            doc.addWavRow(sound->bytesFrom);
            if (sound->prepared) converted.push_back(preparedLine(wav, *sound->prepared));
            if (!sound->conversion && !sound->prepared) continue;
            // The entry keeps the name the user gave it.
            doc.rows.back().filename = files::fileName(wav);
            if (sound->described) converted.push_back(wav + ": converted to " + *sound->described);
        }
        WriteFastFile(doc.rows, doc.currentFileName, o.out);
        for (const auto& line : converted) std::cout << line << '\n';
        std::cout << o.out << ": " << doc.rows.size() << " sounds, "
                  << files::fileSize(o.out) << " bytes\n";
        return kExitOk;
    } catch (const Error& e) {
        return reportError(e);
    }
}

const CommandRegistration reg([](CLI::App& app, int& exitCode) {
    auto opts = std::make_shared<BuildOptions>();
    auto* cmd = app.add_subcommand(
        "build",
        "Build a sound fast file from WAV files. OUT is written whole or not at all: unless it was written, an "
        "OUT that was there stays as it was. " +
            exitCodes({{kExitOk, "written"},
                       {kExitRefused, "a name the fast file would list differently, not a whole WAV, a WAV the game "
                                      "would not play without --convert or --force"},
                       {kExitIoError, ""}}));
    cmd->group(kGroupFastFiles);
    cmd->add_option("OUT", opts->out, "Fast file to write (replaced whole if it exists)")->required();
    cmd->add_option("--path", opts->path, "Internal path of the sounds, e.g. sound\\Env\\MyLevel");
    cmd->add_option("WAV", opts->wavs, "WAV files, in entry order");
    addUnreadyFlags(*cmd, opts->unready);
    addPrepareFlags(*cmd, opts->prepare, true);
    cmd->callback([opts, &exitCode] { exitCode = runBuild(*opts); });
});

} // namespace
} // namespace yp::cli
