// Preparing sounds for the game's mix, held against real tools: the inputs are made by sox and
// espeak-ng, and the loudness that counts is the one another meter (ffmpeg's ebur128 filter)
// reads from what was written.
#include "platform/files.hpp"
#include "sound/prepare.hpp"
#include "sound/wavepeaks.hpp"
#include "tests/support/clirun.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/modpacks.hpp"
#include "tests/support/othermeter.hpp"
#include "tests/support/prerequisite.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>

using namespace yp;
using namespace yp::test;

#define REQUIRE_TOOLS()                                                                              \
    if (!haveLoudnessTools()) YOWLPAD_PREREQUISITE_MISSING("sox, ffmpeg and espeak-ng are needed"); \
    static_cast<void>(0)

// Matched to a reference, each sound of 0.4 s and more reads within half a loudness unit of it
// on the other meter; a shorter one gets the reference's peak; none goes over the ceiling.
TEST(Prepare, MatchesTheLoudnessOfTheSoundItReplaces) {
    REQUIRE_TOOLS();
    TempDir d;
    const std::string reference = soxMade(d, "ref.wav", {"-r", "22050", "-c", "1", "-b", "16", "synth", "2", "pinknoise", "vol", "0.12"});
    const prepare::Measure ref = prepare::measureFile(reference);
    const OtherMeasure refOther = otherMeter(reference);
    ASSERT_TRUE(ref.lufs);
    EXPECT_NEAR(*ref.lufs, refOther.lufs, 0.5) << "the two meters disagree on the reference itself";

    struct Case {
        const char* what;
        std::string path;
        bool shortSound;
    };
    const std::vector<Case> cases = {
        {"a quiet tone", soxMade(d, "quiet.wav", {"-r", "22050", "-c", "1", "-b", "16", "synth", "2", "sine", "440", "vol", "0.05"}), false},
        {"a loud stereo tone at 44.1 kHz", soxMade(d, "loud.wav", {"-r", "44100", "-c", "2", "-b", "16", "synth", "1.5", "sine", "1000", "vol", "0.9"}), false},
        {"faint white noise, 8-bit", soxMade(d, "noise.wav", {"-r", "11025", "-c", "1", "-b", "8", "synth", "1", "whitenoise", "vol", "0.02"}), false},
        {"speech", spoken(d, "speech.wav", "the marine is down, I repeat, the marine is down"), false},
        {"a click under 0.4 s", soxMade(d, "click.wav", {"-r", "22050", "-c", "1", "-b", "16", "synth", "0.1", "sine", "2000", "vol", "0.3"}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prepare::Options options;
        options.matchReference = true;
        const prepare::Prepared p = prepare::prepareImage(files::readWholeFile(c.path), options, &ref);
        const std::string out = files::join(d.path(), std::string("matched-") + files::fileName(c.path));
        files::atomicWrite(out, p.wav);
        EXPECT_LE(samplePeakDb(p.wav), -1.0 + 0.01) << p.report.text();
        EXPECT_EQ(p.report.matchedByPeak, c.shortSound) << p.report.text();
        if (c.shortSound) {
            EXPECT_NEAR(samplePeakDb(p.wav), std::min(ref.samplePeakDb, -1.0), 0.2) << p.report.text();
        } else if (!p.report.ceilingLowered) {
            EXPECT_NEAR(otherMeter(out).lufs, refOther.lufs, 0.5) << p.report.text();
        } else {
            ADD_FAILURE() << "the case was meant to be matched without reaching the ceiling: " << p.report.text();
        }
        // 8-bit stays 8-bit; the rest is the game's 16-bit.
        EXPECT_EQ(wavepeaks::decode(p.wav).eightBit, wavepeaks::decode(files::readWholeFile(c.path)).eightBit);
    }
}

// A level asked for that would cross the ceiling is lowered to it, and the report says so.
TEST(Prepare, TheCeilingWinsOverTheLevelAskedFor) {
    REQUIRE_TOOLS();
    TempDir d;
    const std::string tone = soxMade(d, "tone.wav", {"-r", "22050", "-c", "1", "-b", "16", "synth", "1", "sine", "440", "vol", "0.1"});
    prepare::Options options;
    options.targetLufs = -3.0;
    const prepare::Prepared p = prepare::prepareImage(files::readWholeFile(tone), options);
    EXPECT_TRUE(p.report.ceilingLowered);
    EXPECT_NE(p.report.text().find("lowered to stay under -1.0 dBTP"), std::string::npos) << p.report.text();
    const std::string out = d.write("out.wav", p.wav);
    EXPECT_LE(otherMeter(out).truePeak, -1.0 + 0.1);
    EXPECT_LE(samplePeakDb(p.wav), -1.0 + 0.01);
}

// Silence trimmed to the threshold, a fade where the sound starts or ends away from zero, a DC
// offset taken out; a sound nothing changes comes out byte for byte.
TEST(Prepare, CleanUpTrimsFadesAndCentres) {
    REQUIRE_TOOLS();
    TempDir d;
    const std::string padded = soxMade(d, "padded.wav", {"-r", "22050", "-c", "1", "-b", "16", "synth", "1", "sine", "440", "vol", "0.5", "pad", "0.3", "0.2"});
    prepare::Options trim;
    trim.trimDb = prepare::kDefaultTrimDb;
    const prepare::Prepared t = prepare::prepareImage(files::readWholeFile(padded), trim);
    // The padding goes, and of the tone no more than its first and last few samples near zero.
    const std::int64_t padding = std::lround(0.5 * 22050);
    EXPECT_NEAR(double(wavepeaks::decode(t.wav).frames), double(wavepeaks::decode(files::readWholeFile(padded)).frames - padding), 4.0);
    EXPECT_NEAR(t.report.trimmedStartMs, 300.0, 0.1);
    EXPECT_NEAR(t.report.trimmedEndMs, 200.0, 0.1);

    // A tone that starts at its crest and stops mid-wave clicks at both ends.
    const std::string cut = soxMade(d, "cut.wav", {"-r", "22050", "-c", "1", "-b", "16", "synth", "0.5", "sine", "440", "0", "25", "vol", "0.5"});
    prepare::Options fade;
    fade.fadeMs = 3.0;
    const std::string before = files::readWholeFile(cut);
    const prepare::Prepared f = prepare::prepareImage(before, fade);
    const wavepeaks::Samples in = wavepeaks::decode(before), out = wavepeaks::decode(f.wav);
    const std::int64_t n = std::lround(3.0 * 22050 / 1000);
    ASSERT_EQ(out.frames, in.frames);
    EXPECT_TRUE(f.report.fadedIn && f.report.fadedOut) << f.report.text();
    EXPECT_LT(std::fabs(out.interleaved.front()), 1e-3);
    EXPECT_LT(std::fabs(out.interleaved.back()), std::fabs(in.interleaved.back()) / n + 1e-3);
    EXPECT_NEAR(out.interleaved[std::size_t(n) + 5], in.interleaved[std::size_t(n) + 5], 2.0 / 32768);

    const std::string offset = soxMade(d, "offset.wav", {"-r", "22050", "-c", "1", "-b", "16", "synth", "1", "sine", "440", "vol", "0.3", "dcshift", "0.2"});
    prepare::Options dc;
    dc.removeDc = true;
    const wavepeaks::Samples centred = wavepeaks::decode(prepare::prepareImage(files::readWholeFile(offset), dc).wav);
    double sum = 0;
    for (float v : centred.interleaved) sum += v;
    EXPECT_NEAR(sum / double(centred.frames), 0.0, 1e-3);

    // Matched to itself, with nothing to trim and no end away from zero: untouched.
    const std::string ready = wavBytes(22050, 1, 16, 22050);  // a second of silence
    const std::string tone = files::readWholeFile(soxMade(d, "tone.wav", {"-r", "22050", "-c", "1", "-b", "16", "synth", "1", "sine", "440", "vol", "0.4", "fade", "0.01", "1", "0.01"}));
    const prepare::Measure itself = prepare::measureImage(tone);
    prepare::Options all;
    all.matchReference = true;
    all.fadeMs = 3.0;
    all.removeDc = true;
    const prepare::Prepared same = prepare::prepareImage(tone, all, &itself);
    EXPECT_TRUE(same.report.unchanged) << same.report.text();
    EXPECT_TRUE(same.wav == tone);
    EXPECT_TRUE(prepare::prepareImage(ready, all, &itself).wav == ready);
}

TEST(Prepare, LevelsOutOfRangeAreRefused) {
    const std::string wav = wavBytes(22050, 1, 16, 100);
    struct Case {
        const char* what;
        prepare::Options options;
    };
    prepare::Options loud, deepTrim, longFade, noReference;
    loud.targetLufs = 3;
    deepTrim.trimDb = 10;
    longFade.fadeMs = 5000;
    noReference.matchReference = true;
    for (const Case& c : {Case{"a loudness above 0", loud}, Case{"a trim level above 0", deepTrim},
                          Case{"a fade of 5 s", longFade}, Case{"nothing to match", noReference}})
        EXPECT_THROW(prepare::prepareImage(wav, c.options), Refused) << c.what;
}

// The commands: convert --match and --loudness, check --loudness, and an import matched to the
// sound it replaces, all read back by the other meter.
TEST(CliPrepare, ConvertImportAndCheckMatchLoudness) {
    REQUIRE_TOOLS();
    TempDir d;
    const std::string reference = soxMade(d, "ref.wav", {"-r", "22050", "-c", "1", "-b", "16", "synth", "2", "pinknoise", "vol", "0.12"});
    const std::string speech = spoken(d, "speech.wav", "contact, multiple signatures");
    const double refLufs = otherMeter(reference).lufs;

    const CliRun matched = runCli({"convert", speech, d.file("matched.wav"), "--match", reference, "--trim"});
    ASSERT_EQ(matched.exitCode, 0) << matched.err;
    EXPECT_NE(matched.out.find("matched.wav: prepared: loudness "), std::string::npos) << matched.out;
    EXPECT_NEAR(otherMeter(d.file("matched.wav")).lufs, refLufs, 0.5);

    const CliRun level = runCli({"convert", speech, d.file("level.wav"), "--loudness=-23"});
    ASSERT_EQ(level.exitCode, 0) << level.err;
    EXPECT_NEAR(otherMeter(d.file("level.wav")).lufs, -23.0, 0.5);
    EXPECT_EQ(runCli({"convert", speech, d.file("x.wav"), "--loudness", "-23", "--match", reference}).exitCode, 2);
    EXPECT_FALSE(files::exists(d.file("x.wav")));
    EXPECT_EQ(runCli({"convert", speech, d.file("x.wav"), "--trim=soft"}).exitCode, 3);

    // An import matched to the sound it replaces: the imported sound, extracted, reads as loud
    // as the original did.
    const std::string original = files::readWholeFile(reference);
    d.write("fastfile/SND1.FFL", rfflBytes({{"sound\\A\\ambient.wav", original}, {"sound\\A\\other.wav", wavBytes(22050, 1, 16, 400)}}));
    const CliRun imported = runCli({"import", d.file("fastfile/SND1.FFL"), "0", speech, "--match-loudness"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_NE(imported.out.find(": prepared: "), std::string::npos) << imported.out;
    EXPECT_NE(imported.err.find("Prepared " + speech + ": "), std::string::npos) << imported.err;
    ASSERT_EQ(runCli({"extract", d.file("fastfile/SND1.FFL"), "0", "-o", d.file("back.wav")}).exitCode, 0);
    EXPECT_NEAR(otherMeter(d.file("back.wav")).lufs, refLufs, 0.5);

    const CliRun check = runCli({"check", "--loudness", reference});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.out.rfind(reference + ": loudness ", 0), 0u) << check.out;
    EXPECT_NE(check.out.find(" LUFS, peak "), std::string::npos) << check.out;
}

// A pack installed with --match-loudness: each sound is matched to the one it replaces in the
// game (a long one by loudness on the other meter, a short one by its peak), the game reads
// every file, and removing the pack brings back the vanilla bytes.
TEST(CliPrepare, PackInstallMatchesEachSoundToTheOneItReplaces) {
    REQUIRE_TOOLS();
    ModsGame g;
    const TempDir& d = g.dir();
    const std::string vanillaDir = d.file("vanilla");
    ASSERT_EQ(runCli({"extract", g.fastFile("Colony.ffl"), "--all", vanillaDir}).exitCode, 0);
    const double humLufs = otherMeter(vanillaDir + "/hum.wav").lufs;
    const double dripPeak = samplePeakDb(files::readWholeFile(vanillaDir + "/drip.wav"));

    const std::string quiet = soxMade(d, "quiet.wav", {"-r", "22050", "-c", "2", "-b", "16", "synth", "1", "pinknoise", "vol", "0.03"});
    const std::string click = soxMade(d, "click.wav", {"-r", "22050", "-c", "1", "-b", "16", "synth", "0.1", "sine", "900", "vol", "0.1"});
    const std::string packDir = d.file("pack");
    writePackFolder(packDir, "Matched", "1.0",
                    {{"Colony.ffl", 1, "hum.wav", "sound\\Env\\Colony", ModsGame::vanillaSha("Colony.ffl", 1), files::readWholeFile(quiet), ""},
                     {"Colony.ffl", 0, "drip.wav", "sound\\Env\\Colony", ModsGame::vanillaSha("Colony.ffl", 0), files::readWholeFile(click), ""}});

    const CliRun installed = g.cli({"pack", "install", packDir, "--match-loudness"});
    ASSERT_EQ(installed.exitCode, 0) << installed.err;
    EXPECT_NE(installed.err.find("Prepared "), std::string::npos) << installed.err;
    const std::optional<std::vector<std::string>> sounds = g.sounds("Colony.ffl");
    ASSERT_TRUE(sounds);
    d.write("hum-after.wav", (*sounds)[1]);
    EXPECT_NEAR(otherMeter(d.file("hum-after.wav")).lufs, humLufs, 0.5);
    EXPECT_NEAR(samplePeakDb((*sounds)[0]), dripPeak, 0.1);

    ASSERT_EQ(g.cli({"pack", "remove", "Matched"}).exitCode, 0);
    EXPECT_EQ(g.sounds("Colony.ffl"), ModsGame::vanillaSounds().at("Colony.ffl"));
}

// The true peak the ceiling is decided by agrees with libebur128's and with ffmpeg's on sounds
// whose peaks fall between samples (a sine at a quarter of the rate, phase-shifted; a square
// wave's ringing; a lone click) and on noise and speech.
TEST(Prepare, TruePeakAgreesWithTheOtherMeters) {
    REQUIRE_TOOLS();
    TempDir d;
    const std::vector<std::pair<std::string, std::string>> sounds = {
        {"quarter-rate sine", soxMade(d, "q.wav", {"-r", "22050", "-c", "1", "-b", "16", "synth", "1", "sine", "5512.5", "vol", "0.7", "phaser"})},
        {"square", soxMade(d, "sq.wav", {"-r", "22050", "-c", "2", "-b", "16", "synth", "1", "square", "3000", "vol", "0.5"})},
        {"pink noise", soxMade(d, "n.wav", {"-r", "44100", "-c", "2", "-b", "16", "synth", "1", "pinknoise", "vol", "0.5"})},
        {"speech", spoken(d, "s.wav", "contact")},
    };
    for (const auto& [what, path] : sounds) {
        const std::string wav = files::readWholeFile(path);
        const double ours = prepare::truePeakDb(wav);
        EXPECT_NEAR(ours, prepare::measureImage(wav).truePeakDb, 0.1) << what;
        // ffmpeg interpolates through another filter: a square's ringing reads a few tenths apart.
        EXPECT_NEAR(ours, otherMeter(path).truePeak, 0.5) << what;
        EXPECT_GE(ours, samplePeakDb(wav) - 1e-6) << what;
    }
}
