// Audio whose length is not in its header, as real encoders write it: a FLAC written to a pipe
// (its header says 0 samples), a VBR MP3 without a Xing header (the decoder can only estimate
// its length from the first frame), Ogg Opus and Vorbis streams written from a pipe. `convert`
// must give each its true length, within one output sample period of what an independent
// decoder (ffmpeg) makes of the same file, and its pitch; --fit and --rate as well. `build
// --convert` takes the same converter on the way into a fast file.

#include "platform/files.hpp"
#include "tests/support/clirun.hpp"
#include "tests/support/gamerules.hpp"
#include "tests/support/prerequisite.hpp"
#include "tests/support/tempdir.hpp"
#include "tests/support/tone.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace yp;
using namespace yp::test;

namespace {

constexpr double kPitch = 440.0;

// Runs `command` with /bin/sh in `dir`; its exit status.
int shell(const std::string& dir, const std::string& command) {
    return std::system(("cd '" + dir + "' && " + command).c_str());
}

bool haveTool(const char* name) { return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0; }

// The frames of `file` as ffmpeg decodes it, at the file's own rate, mono.
std::int64_t framesByFfmpeg(const std::string& dir, const std::string& file) {
    if (shell(dir, "ffmpeg -v error -y -i '" + file + "' -f s16le -acodec pcm_s16le reference.raw") != 0) return -1;
    return files::fileSize(dir + "/reference.raw") / 2;
}

struct Encoded {
    const char* what;
    const char* file;
    const char* command;      // writes `file` from tone.wav, through a pipe
    std::uint32_t decodedRate; // the rate the stream decodes at
};

const std::vector<Encoded> kEncoded = {
    {"FLAC written to a pipe, 0 samples in its header", "tone.flac",
     "sox tone.wav -t raw - | flac --silent --force-raw-format --endian=little --sign=signed --channels=1 --bps=16 "
     "--sample-rate=44100 -c - | cat > tone.flac",
     44100},
    {"FLAC written by sox to a pipe", "sox.flac", "sox tone.wav -t flac - | cat > sox.flac", 44100},
    {"VBR MP3 without a Xing header", "tone.mp3", "cat tone.wav | lame --quiet -V 2 -t - tone.mp3", 44100},
    {"Ogg Opus written from a pipe", "tone.opus", "cat tone.wav | opusenc --quiet - - | cat > tone.opus", 48000},
    {"Ogg Vorbis written from a pipe", "tone.ogg", "cat tone.wav | oggenc -Q - -o - | cat > tone.ogg", 44100},
};

struct Asked {
    const char* what;
    std::vector<std::string> options;
    std::uint32_t rate;  // the output's rate; 0 for the input's own
};

const std::vector<Asked> kAsked = {
    {"as it is", {}, 0},
    {"--fit", {"--fit"}, 0},
    {"--rate 22050", {"--rate", "22050"}, 22050},
};

} // namespace

TEST(UnknownLength, RealEncodersOutputsConvertToTheirTrueLengthAndPitch) {
    for (const char* tool : {"sox", "flac", "metaflac", "lame", "opusenc", "oggenc", "ffmpeg"})
        if (!haveTool(tool)) YOWLPAD_PREREQUISITE_MISSING(std::string(tool) + " is not installed (scripts/install-deps.sh)");

    const TempDir d;
    // 2.5 s of a 440 Hz tone: mono 16-bit at 44,100 or 48,000 Hz fits the game's limit.
    ASSERT_EQ(shell(d.path(), "sox -n -r 44100 -c 1 -b 16 tone.wav synth 2.5 sine 440 vol 0.5"), 0);
    for (const Encoded& e : kEncoded) {
        SCOPED_TRACE(e.what);
        ASSERT_EQ(shell(d.path(), e.command), 0);
        const std::int64_t decoded = framesByFfmpeg(d.path(), e.file);
        ASSERT_GT(decoded, 0) << "ffmpeg cannot decode " << e.file;
        if (std::string(e.file) == "tone.flac") {
            // The case this row is about: the stream's length is missing from its header.
            ASSERT_EQ(shell(d.path(), "test \"$(metaflac --show-total-samples tone.flac)\" = 0"), 0);
        }
        for (const Asked& a : kAsked) {
            SCOPED_TRACE(a.what);
            const std::string out = d.file(std::string(e.file) + "-" + std::to_string(&a - kAsked.data()) + ".wav");
            std::vector<std::string> args = {"convert", d.file(e.file), out};
            args.insert(args.end(), a.options.begin(), a.options.end());
            const CliRun r = runCli(args);
            ASSERT_EQ(r.exitCode, 0) << r.err;

            const GameWav w = readGameWavFile(out);
            const std::uint32_t rate = a.rate ? a.rate : e.decodedRate;
            EXPECT_EQ(w.rate, rate);
            EXPECT_EQ(w.channels, 1);
            // The decoded length at the output's rate, within one output sample period.
            const double expected = double(decoded) * rate / e.decodedRate;
            EXPECT_NEAR(double(w.frames), expected, 1.0) << "ffmpeg decodes " << decoded << " frames at " << e.decodedRate;
            EXPECT_NEAR(toneFrequency(w.channel[0], w.rate), kPitch, kPitch * 0.002);
        }

        // On the way into a fast file: the sound as the game reads it from the file's table.
        const std::string ffl = d.file(std::string(e.file) + ".ffl");
        const CliRun built = runCli({"build", ffl, "--path", "sound\\Env\\Tone", "--convert", d.file(e.file)});
        ASSERT_EQ(built.exitCode, 0) << built.err;
        const auto sounds = readByTable(files::readWholeFile(ffl));
        ASSERT_TRUE(sounds.has_value() && sounds->size() == 1) << "the built file does not read by its table";
        const GameWav w = readGameWav(sounds->front().data);
        EXPECT_EQ(w.rate, e.decodedRate);
        EXPECT_NEAR(double(w.frames), double(decoded), 1.0);
        EXPECT_NEAR(toneFrequency(w.channel[0], w.rate), kPitch, kPitch * 0.002);
    }
}
