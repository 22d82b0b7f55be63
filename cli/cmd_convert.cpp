// yowlpad-cli convert IN OUT.wav [--rate HZ] [--mono] [--bits 8|16] [--fit] [--match REF] [--loudness LUFS]
//                             [--trim[=DB]] [--fade[=MS]] [--dc]
// Turns any audio the decoder reads into a WAV the game plays. OUT appears only once it is
// complete: a refused or failed conversion leaves no OUT, or the OUT that was there.
#include "cli/commands.hpp"
#include "cli/preparing.hpp"
#include "platform/files.hpp"
#include "platform/quoting.hpp"
#include "platform/writing.hpp"
#include "sound/convert.hpp"
#include "sound/convertedcopy.hpp"
#include "sound/importer.hpp"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

namespace yp::cli {
namespace {

struct ConvertArgs {
    std::string in;
    std::string out;
    unsigned rate = 0;
    int bits = 0;
    bool mono = false;
    bool fit = false;
    CLI::Option* rateOption = nullptr;
    CLI::Option* bitsOption = nullptr;
    std::string match;                 // --match REF
    std::optional<double> loudness;    // --loudness LUFS
    PrepareFlags prepare;
};

// Converted into a private copy first, then prepared, and only the prepared sound is written to
// OUT: OUT is written whole or not at all, as a plain conversion writes it.
convert::Plan convertAndPrepare(const ConvertArgs& args, const convert::Options& options,
                                const prepare::Options& wanted) {
    std::optional<prepare::Measure> reference;
    if (!args.match.empty()) reference = prepare::measureFile(args.match, false);
    const convert::PreparedConversion done =
        convert::convertPrepared(args.in, args.out, options, wanted, reference ? &*reference : nullptr);
    std::cout << escapedText(args.out) << ": " << convert::describePlan(done.plan) << '\n';
    std::cout << preparedLine(args.out, done.report) << '\n';
    return done.plan;
}

// OUT naming the input itself would replace the user's original with the conversion.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

int runConvert(const ConvertArgs& given) {
    ConvertArgs args = given;
    // A folder takes the input's name, as a WAV; any other OUT must say it is one.
    if (files::isDirectory(args.out)) {
        args.out = files::join(args.out, convert::wavNameFor(args.in));
    } else if (!importer::isWavFileName(args.out)) {
        std::cerr << escapedText(args.out) << " does not end in .wav: the converted sound is a WAV; name it so\n";
        return kExitRefused;
    }
    convert::Options options;
    if (args.rateOption->count()) options.rate = args.rate;
    if (args.bitsOption->count()) options.bits = args.bits;
    options.mono = args.mono;
    options.fit = args.fit;
    if (sameFile(args.in, args.out)) {
        std::cerr << escapedText(args.out) << " is the input file; give the converted sound another name\n";
        return kExitRefused;
    }
    try {
        prepare::Options wanted = args.prepare.resolved();
        wanted.matchReference = !args.match.empty();
        wanted.targetLufs = args.loudness;
        if (wanted.matchReference && wanted.targetLufs) {
            std::cerr << "--match and --loudness each set the loudness: give one of them\n";
            return kExitUsage;
        }
        if (wanted.any()) {
            convertAndPrepare(args, options, wanted);
            return kExitOk;
        }
        const convert::Plan plan = convert::convertFile(args.in, args.out, options);
        std::cout << escapedText(args.out) << ": " << convert::describePlan(plan) << '\n';
        return kExitOk;
    } catch (const Error& e) {
        return reportError(e);
    }
}

const CommandRegistration registration([](CLI::App& app, int& exitCode) {
    auto args = std::make_shared<ConvertArgs>();
    CLI::App* cmd = app.add_subcommand(
        "convert",
        "Convert any audio file into a WAV the game plays. IN is WAV in any encoding, FLAC, Ogg Vorbis, Opus, "
        "MP3...; OUT has \"fmt \" and \"data\" chunks only, PCM, 16-bit (8-bit input stays 8-bit), the input's rate "
        "when the game plays it, more than two channels mixed down to stereo, the same length and pitch. "
        "The length is counted while decoding, never taken from IN's header (a FLAC written to a pipe, a VBR MP3 "
        "without a Xing header); --fit decodes IN once to count it first. Prints what it wrote. OUT is written "
        "whole or not at all: an OUT that was there stays as it was, and one that is read-only, a device or a "
        "pipe is refused. " +
            exitCodes({{kExitOk, "written"},
                       {kExitRefused, "the result would exceed the game's 250,000 data bytes: the message says how "
                                      "long a sound fits, and --fit lowers the quality to fit"},
                       {kExitRefused, "an option out of range, OUT naming IN, IN not audio the decoder knows, IN "
                                      "or OUT a pipe or a device, a read-only OUT"},
                       {kExitIoError, "IN cannot be read, or OUT cannot be written"}}));
    cmd->group(kGroupSounds);
    cmd->add_option("IN", args->in, "Audio file to convert")->required();
    cmd->add_option("OUT", args->out, "WAV file to write (replaced once the conversion is complete)")->required();
    args->rateOption = cmd->add_option("--rate", args->rate, "Sample rate of the result, in Hz");
    cmd->add_flag("--mono", args->mono, "Mix down to one channel");
    args->bitsOption = cmd->add_option("--bits", args->bits, "Sample size of the result: 8 or 16");
    cmd->add_option("--match", args->match,
                    "Match the result's loudness to the sound in REF (EBU R128 integrated loudness; the sample "
                    "peak for sounds under 0.4 s), never above -1 dBTP")
        ->option_text("REF");
    cmd->add_option("--loudness", args->loudness, "Bring the result to this integrated loudness, never above -1 dBTP")
        ->option_text("LUFS");
    addPrepareFlags(*cmd, args->prepare, false);
    cmd->add_flag("--fit", args->fit,
                  "When the result would exceed the game's 250,000 data bytes, choose the best quality that fits "
                  "(mono before lower rates, never below 11,025 Hz)");
    cmd->callback([args, &exitCode] { exitCode = runConvert(*args); });
});

} // namespace
} // namespace yp::cli
