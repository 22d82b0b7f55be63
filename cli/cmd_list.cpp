// yowlpad-cli list FILE [--json]: one line per sound of a fast file, as the main window and
// its properties window would show it.
#include "cli/commands.hpp"
#include "cli/gamefolder.hpp"
#include "cli/listing.hpp"
#include "sound/gameready.hpp"
#include "sound/wavinfo.hpp"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>

namespace yp::cli {
namespace {

// Prints every sound record of one fast file. Text output gives tab-separated lines with up to
// four header lines from readWavInfo; JSON output gives numeric header facts from checkImage.
// runList first gets the listing, then opens the fast file once for reading and reuses that handle
// for each sound's header. A failed read is reported on stderr and sets the exit code to
// kExitIoError, but the loop goes on, so every listed record is still printed. A listing error is
// reported only after all output.
struct ListArgs {
    std::string file;
    bool json = false;
};

int runList(const ListArgs& args) {
    const std::optional<CommandListing> listed = listForCommand(args.file);
    // When listForCommand gives no listing, the command refuses at once and prints nothing.
    if (!listed) return kExitRefused;
    const CommandListing& listing = *listed;
    int exitCode = kExitOk;
    std::optional<File> file;
    // The file is opened only when there are records. If it cannot be opened, the records are
    // still printed, only without the header details.
    if (!listing.recs.empty()) {
        try {
            file.emplace(args.file, File::Mode::Read);
        } catch (const IoError& e) {
            std::cerr << e.what() << '\n';
            exitCode = kExitIoError;
        }
    }

    std::ostream& out = std::cout;
    nlohmann::ordered_json json = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < listing.recs.size(); ++i) {
        const WavRec& r = listing.recs[i];
        std::vector<std::string> lines;
        if (file) {
            try {
                lines = wavinfo::readWavInfo(*file, r.offset);
            } catch (const wavinfo::WavInfoError& e) {
                // A failed header read can still carry the lines it got before failing, and those
                // lines are printed.
                lines = e.lines;
                std::cerr << "sound " << i << ": " << e.what() << '\n';
                exitCode = kExitIoError;
            }
        }
        // Missing header lines become empty columns, so every text line keeps nine tab-separated
        // fields: five from the record and four for header lines.
        auto line = [&](std::size_t k) -> std::optional<std::string> {
            if (k < lines.size()) return lines[k];
            return std::nullopt;
        };
        if (args.json) {
            nlohmann::ordered_json sound = {{"index", i},
                                            {"name", latin1ToUtf8(r.name)},
                                            {"offset", r.offset},
                                            {"length", r.length},
                                            {"lengthpos", r.lengthpos},
                                            {"path", latin1ToUtf8(r.path)}};
            // Numbers a script can use as they are, read from the sound's header; null where it
            // could not be read.
            const gameready::HeaderFacts facts =
                file ? gameready::checkImage(*file, r.offset, r.length).facts : gameready::HeaderFacts{};
            // Zero counts as unknown, so a rate, channel count or bit depth of 0 is written as
            // null.
            const auto number = [](auto v) { return v ? nlohmann::ordered_json(v) : nlohmann::ordered_json(); };
            // pcm is true only for format tag 1. A tag of 0, meaning the header gave none, is
            // written as null.
            sound["pcm"] = facts.formatTag ? nlohmann::ordered_json(facts.formatTag == 1) : nlohmann::ordered_json();
            sound["rate"] = number(facts.rate);
            sound["channels"] = number(facts.channels);
            sound["bits"] = number(facts.bits);
            // Bytes per frame round the sample size up to whole bytes; for example, 2 channels of
            // 12 bits give 2 * 2 = 4.
            const std::int64_t frameBytes = std::int64_t(facts.channels) * ((facts.bits + 7) / 8);
            // Integer division keeps only whole frames before dividing by the rate. For example,
            // 88,202 data bytes at 4 bytes a frame give 22,050 frames, which at 22,050 Hz is 1.0
            // seconds. A zero rate, a zero frame size or negative dataBytes gives null.
            sound["duration"] = facts.rate && frameBytes && facts.dataBytes >= 0
                                    ? nlohmann::ordered_json(double(facts.dataBytes / frameBytes) / facts.rate)
                                    : nlohmann::ordered_json();
            json.push_back(std::move(sound));
        } else {
            out << i << '\t' << textField(r.name) << '\t' << hex8(r.offset) << '\t' << r.length << '\t'
                << textField(r.path);
            for (std::size_t k = 0; k < 4; ++k) out << '\t' << line(k).value_or("");
            out << '\n';
        }
    }
    // The JSON array is printed once, after the loop, so with --json nothing reaches stdout until
    // every header has been read.
    if (args.json) printJson(json);
    out.flush();

    // The listing error is reported last, so the sounds read before it still come out; it sets the
    // exit code to kExitIoError whatever the loop left.
    if (listing.error) {
        std::cerr << listing.error->what() << '\n';
        exitCode = kExitIoError;
    }
    return exitCode;
}

const CommandRegistration registration([](CLI::App& app, int& exitCode) {
    auto args = std::make_shared<ListArgs>();
    CLI::App* cmd = app.add_subcommand(
        "list",
        "List the sounds of a fast file. Each line holds a sound's index, name, offset (8 hex digits), length, internal path, "
        "PCM, sample rate, channels, sample size. A file named COMMON.FFL (any case) is read as the "
        "shared-sounds archive. In the text output a control character (tab, line break...) or '%' in "
        "a name or path is written as '%' and two hex digits of its byte: %09 tab, %0A line feed, "
        "%0D carriage return, %25 '%'. " +
            exitCodes({{kExitOk, ""},
                       {kExitRefused, "not a sound fast file"},
                       {kExitIoError, "the sounds read before the failed read are still listed"}}));
    cmd->group(kGroupFastFiles);
    cmd->add_option("FILE", args->file, "Fast file (.ffl; a bare name is looked for in the game's fast-file folder)")->required()->transform(inTheGame());
    cmd->add_flag("--json", args->json,
                  "Print a JSON array, one object per sound: index, name, offset, length, lengthpos and path as "
                  "listed; pcm (true or false), rate (Hz), channels, bits and duration (seconds) from its header, "
                  "null where the header does not say");
    cmd->callback([args, &exitCode] { exitCode = runList(*args); });
});

} // namespace
} // namespace yp::cli
