// yowlpad-cli convert: any audio in, a WAV the game plays out, or a refusal with OUT as it was;
// and `check` on audio that is no WAV at all. The inputs are written through libsndfile
// (tests/support/encodedgen), as encoders write them.
#include "platform/files.hpp"
#include "tests/support/clirun.hpp"
#include "tests/support/encodedgen.hpp"
#include "tests/support/tempdir.hpp"
#include "tests/support/tone.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace yp;
using namespace yp::test;

namespace {

// 2 s of a 440 Hz tone, 44.1 kHz stereo: 352,800 bytes as 16-bit stereo, too long for the
// game; 176,400 as mono, which fits.
const ToneWav kLong{.rate = 44100, .channels = 2, .frames = 88200};
const ToneWav kShort{.rate = 32000, .channels = 1, .frames = 16000};

} // namespace

TEST(CliConvert, WritesAGameReadyWavOrRefusesKeepingOut) {
    TempDir d;
    const std::string flac = d.file("tone.flac");
    writeEncoded(flac, Codec::Flac16, kShort);
    const std::string longFlac = d.file("long.flac");
    writeEncoded(longFlac, Codec::Flac16, kLong);
    const std::string text = d.write("notes.flac", "Roar, recorded at the zoo\n");

    struct Case {
        const char* what;
        std::vector<std::string> args;   // after IN OUT
        std::string in;
        int exit;
        std::string out;                 // stdout after "OUT: ", or the message stderr holds
        std::uint32_t rate = 0;          // of the WAV written
        int channels = 0;
        int bits = 0;
    };
    const std::vector<Case> cases = {
        {"as it is", {}, flac, 0, "16-bit mono at 32,000 Hz, 0.5 s\n", 32000, 1, 16},
        {"resampled, 8-bit", {"--rate", "11025", "--bits", "8"}, flac, 0, "8-bit mono at 11,025 Hz, 0.5 s\n", 11025, 1, 8},
        {"too long", {}, longFlac, 3, "--fit"},
        {"too long, mono asked", {"--mono"}, longFlac, 0, "16-bit mono at 44,100 Hz, 2.0 s\n", 44100, 1, 16},
        {"too long, fitted", {"--fit"}, longFlac, 0, "16-bit mono at 44,100 Hz, 2.0 s (", 44100, 1, 16},
        {"bits out of range", {"--bits", "24"}, flac, 3, "--bits 24"},
        {"a rate the game does not play", {"--rate", "200000"}, flac, 3, "--rate 200000"},
        {"not audio", {}, text, 3, text},
        {"missing input", {}, d.file("none.flac"), 4, "No such file or directory"},
    };
    for (const auto& c : cases) {
        for (const bool outExists : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (outExists ? ", OUT there before" : ""));
            const std::string out = d.file("out.wav");
            if (outExists)
                d.write("out.wav", "old");
            else if (files::exists(out))
                files::removeFile(out);
            std::vector<std::string> args = {"convert", c.in, out};
            args.insert(args.end(), c.args.begin(), c.args.end());
            const CliRun r = runCli(args);
            EXPECT_EQ(r.exitCode, c.exit) << r.err;
            if (c.exit != 0) {
                EXPECT_NE(r.err.find(c.out), std::string::npos) << r.err;
                EXPECT_EQ(r.out, "");
                if (outExists)
                    EXPECT_EQ(d.read("out.wav"), "old");
                else
                    EXPECT_FALSE(files::exists(out));
                EXPECT_EQ(files::listDir(d.path()).size(), outExists ? 4u : 3u) << "a temporary file was left";
                continue;
            }
            EXPECT_EQ(r.out.substr(0, out.size() + 2 + c.out.size()), out + ": " + c.out);
            const GameWav w = readGameWavFile(out);
            EXPECT_EQ(w.rate, c.rate);
            EXPECT_EQ(int(w.channels), c.channels);
            EXPECT_EQ(int(w.bits), c.bits);
            EXPECT_EQ(w.chunks, (std::vector<std::string>{"fmt ", "data"}));
            EXPECT_NEAR(toneFrequency(w.channel[0], w.rate), 440.0, 4.4);
        }
    }

    // OUT naming the input would lose the user's original.
    const std::string wav = d.file("tone.wav");
    writeEncoded(wav, Codec::WavUlaw, kShort);
    const std::string before = files::readWholeFile(wav);
    const CliRun same = runCli({"convert", wav, wav});
    EXPECT_EQ(same.exitCode, 3);
    EXPECT_TRUE(files::readWholeFile(wav) == before);
}

// Audio of another kind is not played by the game at all; its line says what it is.
TEST(CliCheck, AudioThatIsNoWavSaysWhatItIs) {
    TempDir d;
    struct Case {
        Codec codec;
        const char* name;
        std::string says;
    };
    for (const Case& c : {Case{Codec::Flac16, "tone.flac", "FLAC"}, Case{Codec::OggVorbis, "tone.ogg", "Vorbis"}}) {
        SCOPED_TRACE(c.name);
        const std::string path = d.file(c.name);
        writeEncoded(path, c.codec, kShort);
        const CliRun r = runCli({"check", path});
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_EQ(r.out.substr(0, path.size() + 2), path + ": ");
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("not a WAV"), std::string::npos) << r.out;
    }
}

// An OUT that may not be replaced: a file the user made read-only (the owner's write bit off;
// root too is held to it, as cp and sox hold their users), a link to /dev/null, a named pipe.
// Each is refused before anything is written and stays exactly what it was.
TEST(CliConvert, ReadOnlyOutputIsRefusedAndKept) {
    struct Case {
        const char* what;
        std::function<void(const TempDir&, const std::string& out)> make;
        std::string says;  // after OUT's path
    };
    const std::vector<Case> cases = {
        {"a read-only file",
         [](const TempDir& d, const std::string& out) {
             d.write("out.wav", "the user's own");
             ASSERT_EQ(::chmod(out.c_str(), 0444), 0);
         },
         " cannot be written: it is read-only"},
        {"a link to /dev/null",
         [](const TempDir&, const std::string& out) { ASSERT_EQ(::symlink("/dev/null", out.c_str()), 0); },
         " is not a regular file (a character device)"},
        {"a named pipe", [](const TempDir&, const std::string& out) { ASSERT_EQ(::mkfifo(out.c_str(), 0644), 0); },
         " is not a regular file (a named pipe)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        const std::string in = d.file("tone.flac");
        writeEncoded(in, Codec::Flac16, kShort);
        const std::string out = d.file("out.wav");
        c.make(d, out);
        struct stat before {};
        ASSERT_EQ(::lstat(out.c_str(), &before), 0);
        const auto folder = files::listDir(d.path());

        const CliRun r = runCli({"convert", in, out}, "", 5);
        EXPECT_EQ(r.exitCode, 3) << r.err;
        EXPECT_NE(r.err.find(out + c.says), std::string::npos) << r.err;
        struct stat after {};
        ASSERT_EQ(::lstat(out.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (S_ISREG(after.st_mode)) EXPECT_EQ(d.read("out.wav"), "the user's own");
        EXPECT_EQ(files::listDir(d.path()), folder);
    }
}
