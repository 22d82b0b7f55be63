// The import and a WAV the game would not play: the onUnready hook is asked once the file is
// known to be a whole WAV, and its answer decides: Convert puts a game-ready sound made from it
// in the fast file, Use As Is its bytes, Cancel and Refuse nothing at all (the backup stays).
// A game-ready WAV never reaches the hook.
#include "platform/files.hpp"
#include "sound/importer.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/gamerules.hpp"
#include "tests/support/importrequest.hpp"
#include "tests/support/scopedenv.hpp"
#include "tests/support/tempdir.hpp"
#include "tests/support/tone.hpp"
#include "tests/support/wavgen.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace yp;
using namespace yp::test;
using importer::ImportOutcome;
using importer::UnreadyChoice;

namespace {

const std::vector<std::string> kSounds = {wavBytes(8000, 1, 8, 30), wavBytes(8000, 1, 8, 70), wavBytes(8000, 1, 8, 50)};

// Builds the same three sounds either as a COMMON.FFL, whose records carry bare names, or as a
// sound fast file whose table holds full sound\Env\T paths, so each test can run against both
// formats.
std::string fastFileBytes(bool common) {
    if (common) return commonBytes({{"a.wav", kSounds[0]}, {"b.wav", kSounds[1]}, {"c.wav", kSounds[2]}});
    return rfflBytes({{"sound\\Env\\T\\a.wav", kSounds[0]}, {"sound\\Env\\T\\b.wav", kSounds[1]}, {"sound\\Env\\T\\c.wav", kSounds[2]}});
}

// Records the calls of the onUnready hook: how many there were, and the path and reasons given to
// the last one, which the tests compare with the WAV they chose.
struct Asked {
    int times = 0;
    std::string path;
    std::vector<std::string> reasons;
};

struct Imported {
    importer::ImportResult result;
    std::vector<std::string> log;
};

Imported importOver(const std::string& ffl, const std::string& wav, std::optional<UnreadyChoice> answer, Asked& asked) {
    Imported run;
    importer::ImportHooks hooks;
    hooks.log = [&](const std::string& line) { run.log.push_back(line); };
    hooks.chooseWav = [wav] { return std::optional<std::string>(wav); };
    if (answer)
        hooks.onUnready = [&asked, answer](const std::string& path, const gameready::Verdict& verdict) {
            ++asked.times;
            asked.path = path;
            asked.reasons = verdict.reasons;
            return *answer;
        };
    run.result = importer::importWav(importRequestFor(ffl, files::parentDir(ffl), 1), hooks);
    return run;
}

} // namespace

TEST(ImportGameReady, TheAnswerDecidesWhatGoesIn) {
    // 3 s of 48 kHz stereo float: 16-bit stereo would be 576,000 bytes, mono 288,000; the best
    // that fits is mono at a lower rate.
    const std::string floatWav = makeWav({.rate = 48000, .channels = 2, .seconds = 3.0, .frequency = 1000.0,
                                          .encoding = Encoding::Float32});
    // Expected word for word among the verdict's reasons and, for Refuse, inside the result's
    // message.
    const std::string floatReason = "32-bit float samples; the game plays 8- or 16-bit PCM";
    for (const bool common : {false, true}) {
        for (const UnreadyChoice answer : {UnreadyChoice::Refuse, UnreadyChoice::Cancel, UnreadyChoice::UseAsIs,
                                           UnreadyChoice::Convert}) {
            SCOPED_TRACE(std::string(common ? "COMMON.FFL, answer " : "SND12.FFL, answer ") + std::to_string(int(answer)));
            TempDir d;
            // TMPDIR is pointed into the scene, so a converted copy made through the temporary
            // folder would show up in `tmp` and fail the emptiness check below.
            const std::string tmp = d.mkdir("tmp");
            ScopedEnv tmpdir("TMPDIR", tmp);
            const std::string name = common ? "COMMON.FFL" : "SND12.FFL";
            const std::string before = fastFileBytes(common);
            const std::string ffl = d.write("fastfile/" + name, before);
            const std::string wav = d.write("in/roar.wav", floatWav);
            Asked asked;
            const Imported run = importOver(ffl, wav, answer, asked);

            EXPECT_EQ(asked.times, 1);
            EXPECT_EQ(asked.path, wav);
            EXPECT_NE(std::find(asked.reasons.begin(), asked.reasons.end(), floatReason), asked.reasons.end());
            EXPECT_TRUE(d.read("in/roar.wav") == floatWav);
            EXPECT_EQ(files::listDir(tmp), std::vector<std::string>{}) << "a converted copy was left behind";
            const std::string backup = common ? "Common.bak" : "SND12.bak";
            // For every answer, Refuse and Cancel included, the backup is already made and stays;
            // the folder holds only the fast file and it.
            EXPECT_EQ(files::listDir(d.file("fastfile")), (std::vector<std::string>{common ? "COMMON.FFL" : "SND12.FFL", backup}));
            const std::string now = d.read("fastfile/" + name);

            if (answer == UnreadyChoice::Refuse || answer == UnreadyChoice::Cancel) {
                EXPECT_EQ(run.result.outcome,
                          answer == UnreadyChoice::Refuse ? ImportOutcome::NotGameReady : ImportOutcome::Cancelled);
                if (answer == UnreadyChoice::Refuse) {
                    EXPECT_NE(run.result.message.find(wav), std::string::npos) << run.result.message;
                    EXPECT_NE(run.result.message.find(floatReason), std::string::npos) << run.result.message;
                }
                // Refuse and Cancel leave the fast file byte-identical and report no conversion.
                EXPECT_TRUE(now == before);
                EXPECT_FALSE(run.result.conversion);
                continue;
            }
            ASSERT_EQ(run.result.outcome, ImportOutcome::Imported) << run.result.message;
            const auto read = common ? walkCommon(now) : readByTable(now);
            ASSERT_TRUE(read.has_value());
            ASSERT_EQ(read->size(), 3u);
            EXPECT_TRUE((*read)[0].data == kSounds[0]);
            EXPECT_TRUE((*read)[2].data == kSounds[2]);
            // newLength is the length of what went in: the float WAV's size for Use As Is, the
            // converted sound's size for Convert.
            EXPECT_EQ(run.result.newLength, std::int64_t((*read)[1].data.size()));
            // The log names the user's file either way.
            ASSERT_FALSE(run.log.empty());
            // The fast file is named as shown: COMMON.FFL appears as Common.ffl, a sound fast file
            // under its own name SND12.FFL.
            EXPECT_EQ(run.log[1], "Importing " + wav + " To Overwrite b.wav In " + (common ? "Common.ffl" : name));
            if (answer == UnreadyChoice::UseAsIs) {
                EXPECT_TRUE((*read)[1].data == floatWav);
                EXPECT_FALSE(run.result.conversion);
                // Use As Is logs two lines and Convert a third naming the conversion, so the count
                // tells the two paths apart.
                EXPECT_EQ(run.log.size(), 2u);
                continue;
            }
            const GameWav played = readGameWav((*read)[1].data);
            EXPECT_EQ(played.channels, 1);
            EXPECT_EQ(played.bits, 16);
            // These bounds follow from the 250,000-byte limit: 16-bit mono takes 2 bytes per
            // frame, so 3 s fit only below about 41,666 Hz, and 48 kHz (288,000 bytes) cannot
            // pass.
            EXPECT_GE(played.rate, 11025u);
            EXPECT_LT(played.rate, 48000u);
            EXPECT_LE(played.dataBytes, 250000);
            // The converted sound must last 3 s to within one frame and keep the 1 kHz tone to
            // within 10 Hz.
            EXPECT_NEAR(double(played.frames) / played.rate, 3.0, 1.0 / played.rate);
            EXPECT_NEAR(toneFrequency(played.channel[0], played.rate), 1000.0, 10.0);
            ASSERT_TRUE(run.result.conversion.has_value());
            EXPECT_EQ(run.result.conversion->substr(0, 12), "16-bit mono ") << *run.result.conversion;
            ASSERT_EQ(run.log.size(), 3u);
            EXPECT_EQ(run.log[2], "Converted " + wav + " To " + *run.result.conversion);
        }
    }
}

// A WAV the game plays goes in as it always did, asked about nothing; without a hook, one it
// would not play goes in as it is, as before.
TEST(ImportGameReady, TheHookIsAskedOnlyAboutWavsTheGameWouldNotPlay) {
    // Both are generated with the same rate and length; only the fmt form differs, and only the
    // second is one the hook gets asked about.
    const std::string ready = makeWav({.rate = 22050, .seconds = 0.2});
    const std::string extensible = makeWav({.rate = 22050, .seconds = 0.2, .fmt = FmtForm::Extensible40});
    struct Case {
        const char* what;
        std::string wav;
        std::optional<UnreadyChoice> answer;
        int asked;
    };
    // The first case sets a Refuse hook that would block the import if it were asked; the import
    // still goes through, so a game-ready WAV never reaches the hook. The second has no hook, so
    // the unready WAV goes in unasked.
    const std::vector<Case> cases = {
        {"game-ready, hook set", ready, UnreadyChoice::Refuse, 0},
        {"extensible, no hook", extensible, std::nullopt, 0},
        {"extensible, hook set", extensible, UnreadyChoice::UseAsIs, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        const std::string ffl = d.write("fastfile/SND12.FFL", fastFileBytes(false));
        const std::string wav = d.write("roar.wav", c.wav);
        Asked asked;
        const Imported run = importOver(ffl, wav, c.answer, asked);
        EXPECT_EQ(asked.times, c.asked);
        ASSERT_EQ(run.result.outcome, ImportOutcome::Imported) << run.result.message;
        const auto read = readByTable(d.read("fastfile/SND12.FFL"));
        ASSERT_TRUE(read.has_value());
        EXPECT_TRUE((*read)[1].data == c.wav);
        EXPECT_FALSE(run.result.conversion);
    }
}

// What is no whole WAV keeps its own refusal; the game-ready question does not come up.
TEST(ImportGameReady, NotAWholeWavIsRefusedAsBefore) {
    TempDir d;
    const std::string before = fastFileBytes(false);
    const std::string ffl = d.write("fastfile/SND12.FFL", before);
    // Plain text, so the importer stops at the missing RIFF, before any game-ready check.
    const std::string wav = d.write("roar.wav", "Roar, recorded at the zoo\n");
    Asked asked;
    // Convert is the answer here, so a hook reached by mistake would change the file; asked.times
    // shows directly that it was not reached.
    const Imported run = importOver(ffl, wav, UnreadyChoice::Convert, asked);
    EXPECT_EQ(asked.times, 0);
    EXPECT_EQ(run.result.outcome, ImportOutcome::NotWholeWav);
    EXPECT_EQ(run.result.message, wav + " is not a WAV file: it does not begin with \"RIFF\".");
    EXPECT_TRUE(d.read("fastfile/SND12.FFL") == before);
    // The backup is made before the WAV is examined, and it stays after the refusal.
    EXPECT_EQ(files::listDir(d.file("fastfile")), (std::vector<std::string>{"SND12.FFL", "SND12.bak"}));
}
