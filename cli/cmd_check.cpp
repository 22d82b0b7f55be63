// yowlpad-cli check PATH... [--json] [--loudness]
// Tells which sounds the game would not play, and why: a WAV (or any audio file, which the game
// does not play at all), a fast file (RFFL, or COMMON.FFL by its name), or a game folder, whose
// fast files are the ones the main window offers: COMMON.FFL and every sound line of the
// catalogue FFINFO.TXT. Only the headers are read, never the samples.
#include "cli/commands.hpp"
#include "cli/listing.hpp"
#include "fastfile/catalogue.hpp"
#include "fastfile/commonffl.hpp"
#include "platform/ascii.hpp"
#include "sound/convert.hpp"
#include "sound/gameready.hpp"
#include "sound/incoming.hpp"
#include "sound/prepare.hpp"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <set>

namespace yp::cli {
namespace {

struct CheckArgs {
    std::vector<std::string> paths;
    bool json = false;
    bool loudness = false;
};

// "loudness -23.0 LUFS, peak -1.0 dBFS, true peak -0.7 dBTP, 1.2 s"
std::string describeMeasure(const prepare::Measure& m) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f s", m.seconds);
    return "loudness " + (m.lufs ? prepare::level(*m.lufs, "LUFS") : std::string("unmeasured (under 0.4 s or silent)")) +
           ", peak " + prepare::level(m.samplePeakDb, "dBFS") + ", true peak " + prepare::level(m.truePeakDb, "dBTP") +
           ", " + seconds;
}

nlohmann::ordered_json measureJson(const prepare::Measure& m) {
    const auto db = [](double v) { return v > -1e8 ? nlohmann::ordered_json(v) : nlohmann::ordered_json(); };
    return {{"lufs", m.lufs ? nlohmann::ordered_json(*m.lufs) : nlohmann::ordered_json()},
            {"peak_dbfs", db(m.samplePeakDb)},
            {"true_peak_dbtp", db(m.truePeakDb)},
            {"seconds", m.seconds}};
}

class Checker {
public:
    Checker(bool json, bool loudness) : json_(json), loudness_(loudness) {}

    void path(const std::string& path) {
        if (files::isDirectory(path))
            gameFolder(path);
        else
            file(path);
    }

    int exitCode() const { return exitCode_; }
    const nlohmann::ordered_json& json() const { return results_; }

private:
    // A fast file by its name (COMMON.FFL, *.ffl) or by its magic; anything else is taken for a
    // sound file.
    static bool isFastFile(const std::string& path) {
        const std::string name = files::fileName(path);
        const auto dot = name.rfind('.');
        if (commonffl::isCommonFfl(path) || (dot != std::string::npos && upperAscii(name.substr(dot)) == ".FFL"))
            return true;
        const File f(path, File::Mode::Read);
        char magic[4] = {};
        return f.readSomeAt(0, magic, 4) == 4 && std::string(magic, 4) == "RFFL";
    }

    void file(const std::string& path) {
        try {
            if (isFastFile(path))
                fastFile(path);
            else
                wav(path);
        } catch (const Error& e) {
            failed(e);
        }
    }

    void fastFile(const std::string& path) {
        std::vector<WavRec> recs;
        if (loudness_) recs = listSounds(path).recs;
        for (const gameready::SoundVerdict& s : gameready::checkFastFile(path)) {
            std::optional<prepare::Measure> measure;
            if (loudness_ && s.index < recs.size())
                measure = measured([&] {
                    return incoming::measureListedSound(path, recs[s.index].offset, recs[s.index].length,
                                                        latin1ToUtf8(s.name));
                });
            report(path, latin1ToUtf8(s.name), textField(s.name), s.index, s.verdict, measure);
        }
    }

    // A sound whose loudness cannot be measured is still checked; stderr says why.
    template <class Measure> std::optional<prepare::Measure> measured(Measure&& measure) {
        try {
            return measure();
        } catch (const Error& e) {
            std::cout.flush();
            std::cerr << e.what() << '\n';
            return std::nullopt;
        }
    }

    void wav(const std::string& path) {
        gameready::Verdict verdict = gameready::checkFile(path);
        // No format chunk read at all: perhaps audio of another kind, which the game never plays.
        if (!verdict.ready() && verdict.facts.fmtSize == 0) {
            try {
                const convert::Source source = convert::probe(path);
                verdict.reasons = {source.format + ", not a WAV; the game plays only WAV files"};
            } catch (const Error&) {
                // Not audio the decoder knows either: the check's own words stand.
            }
        }
        std::optional<prepare::Measure> measure;
        if (loudness_) measure = measured([&] { return prepare::measureFile(path); });
        report(path, std::nullopt, "", std::nullopt, verdict, measure);
    }

    // The fast files the main window offers for a game folder: "Common" first, then each
    // sound line of the catalogue, each file once.
    void gameFolder(const std::string& dir) {
        std::string fastfileDir = dir;
        if (const auto sub = files::findCaseInsensitive(dir, "fastfile"); sub && files::isDirectory(*sub))
            fastfileDir = *sub;
        std::optional<Catalogue> catalogue;
        try {
            catalogue = readCatalogue(fastfileDir);
        } catch (const Error& e) {
            failed(e);
            return;
        }
        if (!catalogue) {
            // Not there to be read.
            failed(fastfileDir + ": " + kCatalogueMissing, kExitIoError);
            return;
        }
        const auto common = files::findCaseInsensitive(fastfileDir, "COMMON.FFL");
        std::vector<std::string> fastFiles = {common ? *common : files::join(fastfileDir, "COMMON.FFL")};
        for (int k = 0; k < catalogue->count; ++k) {
            const std::string& name = catalogue->fflup[std::size_t(k)].filename;
            const auto resolved = resolveCatalogueFile(fastfileDir, name);
            if (!resolved) {
                // The catalogue's line is not what it claims to be.
                failed(FormatError(catalogue->file + " gives the fast file name \"" + latin1ToUtf8(name) +
                                   "\", which is not a file inside the fastfile folder"));
                continue;
            }
            if (std::find(fastFiles.begin(), fastFiles.end(), *resolved) == fastFiles.end())
                fastFiles.push_back(*resolved);
        }
        for (const auto& path : fastFiles) {
            try {
                fastFile(path);
            } catch (const Error& e) {
                failed(e);
            }
        }
    }

    void report(const std::string& file, const std::optional<std::string>& sound, const std::string& shownSound,
                std::optional<std::size_t> index, const gameready::Verdict& verdict,
                const std::optional<prepare::Measure>& measure = std::nullopt) {
        if (!verdict.ready()) exitCode_ = std::max(exitCode_, kExitNo);
        if (json_) {
            nlohmann::ordered_json entry = {{"file", file},
                                            {"sound", sound ? nlohmann::ordered_json(*sound) : nlohmann::ordered_json()},
                                            {"index", index ? nlohmann::ordered_json(*index) : nlohmann::ordered_json()},
                                            {"ready", verdict.ready()},
                                            {"reasons", verdict.reasons}};
            if (measure) entry["loudness"] = measureJson(*measure);
            results_.push_back(std::move(entry));
        } else if (loudness_) {
            // Every sound, with its loudness, and why the game would not play it where it would not.
            std::cout << file << ": " << (sound ? shownSound + ": " : "")
                      << (measure ? describeMeasure(*measure) : std::string("loudness not measured"))
                      << (verdict.ready() ? "" : "; " + verdict.text()) << '\n';
        } else if (!verdict.ready()) {
            std::cout << file << ": " << (sound ? shownSound + ": " : "") << verdict.text() << '\n';
        }
    }

    // A path that could not be checked: said on stderr, and the command ends by the error's
    // kind, which outranks any sound found unready; the worst of several is a failed read.
    void failed(const Error& e) {
        std::cout.flush();
        exitCode_ = std::max(exitCode_, reportError(e));
    }
    void failed(const std::string& message, int code) {
        std::cout.flush();
        std::cerr << message << '\n';
        exitCode_ = std::max(exitCode_, code);
    }

    bool json_;
    bool loudness_;
    int exitCode_ = kExitOk;
    nlohmann::ordered_json results_ = nlohmann::ordered_json::array();
};

int runCheck(const CheckArgs& args) {
    Checker checker(args.json, args.loudness);
    for (const auto& path : args.paths) checker.path(path);
    if (args.json) printJson(checker.json());
    return checker.exitCode();
}

const CommandRegistration registration([](CLI::App& app, int& exitCode) {
    auto args = std::make_shared<CheckArgs>();
    CLI::App* cmd = app.add_subcommand(
        "check",
        "Tell which sounds the game would not play, and why. The game plays a RIFF/WAVE file whose \"fmt \" "
        "chunk comes first and holds 16 or 18 bytes, PCM, mono or stereo, 8 or 16 bits, with at most 250,000 "
        "data bytes. PATH is a WAV or other audio file, a fast file (RFFL, or COMMON.FFL in any case), or a game "
        "folder (COMMON.FFL and every sound fast file its catalogue FFINFO.TXT names, in its \"fastfile\" "
        "folder; the fastfile folder itself may be given). One line per sound the game would not play: \"FILE: SOUND: reasons\", or \"FILE: reasons\" "
        "for a WAV (names written as `list` writes them). A path that cannot be checked is said on stderr, and "
        "the other paths are still checked. " +
            exitCodes({{kExitOk, "the game plays every sound"},
                       {kExitNo, "the game would not play some sound"},
                       {kExitRefused, "a file that is not what it claims: a broken fast file or catalogue"},
                       {kExitIoError, "a file or folder that cannot be read"}}));
    cmd->group(kGroupSounds);
    cmd->add_option("PATH", args->paths, "WAV or audio file, fast file, or game folder")->required();
    cmd->add_flag("--json", args->json,
                  "Print a JSON array with one object per sound checked: file, sound (null for a WAV), index "
                  "(null for a WAV), ready, reasons (and loudness, with --loudness)");
    cmd->add_flag("--loudness", args->loudness,
                  "Print every sound with its loudness (EBU R128 integrated, LUFS), sample peak (dBFS), true peak "
                  "(dBTP) and length; this decodes the samples");
    cmd->callback([args, &exitCode] { exitCode = runCheck(*args); });
});

} // namespace
} // namespace yp::cli
