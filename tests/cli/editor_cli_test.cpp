/*
 * Drives the yowlpad-cli program through runCli on files in a TempDir, checking two commands:
 * build, which packs WAV files into one fast file that rffl::readFastFile can list, and register,
 * which appends or rewrites a fast file's line in the FFINFO.TXT catalogue. Each test makes its
 * inputs with the support builders, runs the command, then checks the exit code, the stderr text
 * and the bytes left on disk. The failure cases also require that the output file or catalogue
 * keeps exactly the content it had before the run.
 */
#include "fastfile/rffl.hpp"
#include "platform/files.hpp"
#include "tests/support/clirun.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

using namespace yp;
using namespace yp::test;

TEST(CliBuild, WritesWavsAsOneFastFile) {
    TempDir d;
    const std::string drip = wavBytes(WavSpec{.rate = 22050, .channels = 2, .bits = 16, .dataLength = 300, .fill = 'd'});
    const std::string hum = wavBytes(WavSpec{.rate = 11025, .channels = 1, .bits = 8, .dataLength = 1000, .fill = 'h'});
    const std::vector<std::string> wavs = {d.write("in/drip.wav", drip), d.write("other/hum.wav", hum)};

    struct Case {
        std::vector<std::string> extra;
        std::string internalPath;
    };
    // Without --path every record gets the internal path "sound\\Env\\MyLevel"; with --path it
    // gets the given path. Both cases write the same out.ffl, so the second run must replace the
    // first run's file.
    for (const Case& c : {Case{{}, "sound\\Env\\MyLevel"}, Case{{"--path", "sound\\Env\\Hive"}, "sound\\Env\\Hive"}}) {
        std::vector<std::string> args = {"build", d.file("out.ffl")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        args.insert(args.end(), wavs.begin(), wavs.end());
        const CliRun run = runCli(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;

        const auto listing = rffl::readFastFile(d.file("out.ffl"));
        ASSERT_TRUE(listing.ok());
        ASSERT_EQ(listing.recs.size(), 2u);
        const std::string bytes = d.read("out.ffl");
        // Record names keep only the file name, with the in/ and other/ folders dropped, and
        // records follow the order the WAVs were given on the command line.
        const std::vector<std::pair<std::string, std::string>> expected = {{"drip.wav", drip}, {"hum.wav", hum}};
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(listing.recs[i].name, expected[i].first);
            EXPECT_EQ(listing.recs[i].path, c.internalPath);
            // The bytes at each record's offset and length must equal the whole source file,
            // header included, so build stores every WAV unchanged.
            EXPECT_EQ(bytes.substr(std::size_t(listing.recs[i].offset), std::size_t(listing.recs[i].length)),
                      expected[i].second);
        }
    }
}

TEST(CliBuild, RefusalsAndErrorsKeepTheTarget) {
    TempDir d;
    // Both inputs are named drip.wav but sit in different folders, so the duplicate check compares
    // names, not full paths.
    const std::string a = d.write("a/drip.wav", wavBytes(22050, 1, 16, 10));
    const std::string b = d.write("b/drip.wav", wavBytes(22050, 1, 16, 20));
    struct Case {
        std::vector<std::string> wavs;
        int exitCode;
        std::string err;
    };
    // Refusals of the input end with exit code 3 and a missing input file ends with 4; the
    // expected text is searched for inside stderr, not matched whole.
    const std::vector<Case> cases = {
        {{a, b}, 3, "Wav with Same Name Already In List"},
        {{a, d.file("missing.wav")}, 4, "No such file or directory"},
        {{a, d.write("c/short.wav", "RIFF....WAVE")}, 3, "short.wav is not a WAV file: it has no \"fmt \" chunk."},
    };
    for (const auto& c : cases) {
        // The target is reset to "old" before every case, so each case proves on its own that a
        // failed build leaves the earlier file in place.
        d.write("out.ffl", "old");
        std::vector<std::string> args = {"build", d.file("out.ffl")};
        args.insert(args.end(), c.wavs.begin(), c.wavs.end());
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_EQ(d.read("out.ffl"), "old") << c.err;
    }
}

TEST(CliRegister, FollowsTheEditorsRules) {
    // Catalogue lines have the form path;file and end in CRLF.
    const std::string base = "graphics\\Hud;HUD.FFL\r\nsound\\Env\\Colony;Colony.ffl\r\n";
    struct Case {
        const char* what;
        std::string catalogue;
        std::vector<std::string> args;
        int exitCode;
        std::string err;
        std::optional<std::string> after;  // nothing: unchanged
    };
    // Paths and fast file names are compared without regard to case. When the path changes, the
    // answer comes from --yes or --no; with neither, the question goes to stderr and the command
    // exits 3. With --yes the existing line is rewritten where it stands.
    const std::vector<Case> cases = {
        {"new path", base, {"--path", "sound\\Env\\MyLevel"}, 0, "",
         base + "sound\\Env\\MyLevel;MyLevel.ffl\r\n"},
        {"path of another file", base, {"--path", "SOUND\\ENV\\COLONY"}, 3,
         "Internal Path Already Registered To Fastfile: Colony.ffl\n", std::nullopt},
        {"same path again", base + "sound\\Env\\MyLevel;mylevel.FFL\r\n", {"--path", "sound\\env\\MyLevel"}, 3,
         "Fastfile Already Registered\n", std::nullopt},
        {"changed path, unanswered", base + "sound\\Env\\Old;MyLevel.ffl\r\n", {"--path", "sound\\Env\\New"}, 3,
         "Fastfile Already Registered\nInternal Path Is Different..Overwrite?", std::nullopt},
        {"changed path, --no", base + "sound\\Env\\Old;MyLevel.ffl\r\n", {"--path", "sound\\Env\\New", "--no"}, 3,
         "Fastfile Already Registered\n", std::nullopt},
        {"changed path, --yes", base + "sound\\Env\\Old;MyLevel.ffl\r\n", {"--path", "sound\\Env\\New", "--yes"}, 0,
         "Fastfile Already Registered\n", base + "sound\\Env\\New;MyLevel.ffl\r\n"},
    };
    for (const auto& c : cases) {
        TempDir d;
        d.write("fastfile/FFINFO.TXT", c.catalogue);
        const std::string ffl = d.write("fastfile/MyLevel.ffl", rfflBytes({{"sound\\Env\\X\\a.wav", wavBytes(22050, 1, 16, 4)}}));
        std::vector<std::string> args = {"register", ffl};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err;
        // Only a prefix of stderr is compared, so text printed after the expected message does not
        // fail the case.
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << c.what;
        // A case with no expected catalogue requires the file to stay byte for byte as written.
        EXPECT_EQ(d.read("fastfile/FFINFO.TXT"), c.after.value_or(c.catalogue)) << c.what;
    }
}

TEST(CliRegister, FastFileFolderAndMissingCatalogue) {
    TempDir d;
    const std::string ffl = d.write("work/MyLevel.ffl", rfflBytes({{"sound\\Env\\X\\a.wav", wavBytes(22050, 1, 16, 4)}}));
    const std::string ff = d.mkdir("game/fastfile");

    // --fastfile-dir names the catalogue's folder apart from the fast file's own folder; in the
    // test above both sat in the same fastfile/ folder.
    CliRun run = runCli({"register", ffl, "--path", "sound\\Env\\MyLevel", "--fastfile-dir", ff});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err, "Error FFINFO.TXT not found!\n");
    // The failed run must not create a catalogue or anything else in the folder.
    EXPECT_TRUE(files::listDir(ff).empty());

    // The lower-case name ffinfo.txt is still found. The last line has no CRLF, so register ends
    // that line before it appends the new one.
    d.write("game/fastfile/ffinfo.txt", "sound\\Env\\Colony;Colony.ffl");
    run = runCli({"register", ffl, "--path", "sound\\Env\\MyLevel", "--fastfile-dir", ff});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(d.read("game/fastfile/ffinfo.txt"), "sound\\Env\\Colony;Colony.ffl\r\nsound\\Env\\MyLevel;MyLevel.ffl\r\n");
}
