// Whether the game plays a WAV: every sample encoding, rate, channel count, header form and
// chunk layout audio editors write, with the reasons worked out by hand from the game's loader
// rules; then the same check on whole files and on the sounds inside fast files.
#include "fastfile/listing.hpp"
#include "platform/files.hpp"
#include "sound/gameready.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/tempdir.hpp"
#include "tests/support/wavgen.hpp"

#include <gtest/gtest.h>

using namespace yp;
using namespace yp::test;
using gameready::checkBytes;
using Reasons = std::vector<std::string>;

namespace {

// Tails of the checker's reasons. Each expected reason is what the header says plus one of these,
// and EXPECT_EQ compares whole strings, so any change in the checker's wording must be matched
// here.
const std::string kSamples = "; the game plays 8- or 16-bit PCM";
const std::string kChannels = " channels; the game plays mono or stereo";
const std::string kLimit = "; the game plays at most 250,000 bytes";
// The fmt-size and extensible reasons come as a pair for every WAVE_FORMAT_EXTENSIBLE header, fmt
// size first, as the extensible rows below show.
const std::string kFmt40 = "40-byte fmt chunk; the game reads 16 or 18 bytes";
const std::string kExtensible = "WAVE_FORMAT_EXTENSIBLE header; the game reads plain PCM";

// Disarms the read faults whenever the scope is left, so a fault armed in a test that throws
// unexpectedly cannot reach later tests.
struct Disarm {
    ~Disarm() { faults::disarm(); }
};

// A short tone: ten frames unless the row is about the size.
ToneWav shortTone(ToneWav w) {
    // A negative frame count counts as unset and becomes ten. The size rows give frames
    // themselves, e.g. 125,000 frames of 16-bit mono for exactly 250,000 bytes.
    if (w.frames < 0) w.frames = 10;
    return w;
}

// A WAV of a compressed encoding, header and data only: the check never reads the samples.
std::string compressed(std::uint16_t tag, std::uint16_t bits, std::uint32_t dataBytes) {
    // Mono at 22,050 Hz with the given tag and bits, a four-byte fact chunk, and a data chunk
    // built from its declared length. That length is what the size check reads for compressed
    // data, so 300,000 gives "data chunk of 300,000 bytes" rather than a duration.
    return riffBytes({fmtChunk({.rate = 22050, .channels = 1, .bits = bits, .formatTag = tag}), {"fact", le32(1)},
                      dataChunk({.dataLength = dataBytes})});
}

} // namespace

// Every row's reasons must equal checkBytes' list exactly and in its order, which follows the
// header: chunks before fmt, the fmt size, the extensible form, the samples, then channels, with
// size reasons last. An empty list means the game plays the sound.
TEST(GameReady, TableOfWavsAsEditorsWriteThem) {
    struct Case {
        const char* what;
        std::string wav;
        Reasons reasons;   // empty: the game plays it
    };
    // Rows built through this lambda get ten frames unless they set frames, so only the size rows
    // come near the limit.
    const auto wav = [](ToneWav w) { return makeWav(shortTone(std::move(w))); };
    // The limit is inclusive: 125,000 frames of 16-bit mono are 250,000 bytes and play, while
    // 125,001 are 250,002 bytes and do not. A size reason gives seconds as bytes over bytes per
    // second to one decimal, e.g. 250,002 / (22,050 * 2) = 5.67, shown as 5.7 s. Rows without a
    // rate or channel count come out as 16-bit mono at 22,050 Hz. An odd-sized chunk before fmt is
    // padded so fmt after it is still found. Unprintable chunk ids are shown as \x escapes.
    std::vector<Case> cases = {
        // Each sample encoding.
        {"8-bit PCM", wav({.encoding = Encoding::Pcm8}), {}},
        {"16-bit PCM", wav({.encoding = Encoding::Pcm16}), {}},
        {"24-bit PCM", wav({.encoding = Encoding::Pcm24}), {"24-bit samples" + kSamples}},
        {"32-bit PCM", wav({.encoding = Encoding::Pcm32}), {"32-bit samples" + kSamples}},
        {"32-bit float", wav({.encoding = Encoding::Float32}), {"32-bit float samples" + kSamples}},
        {"64-bit float", wav({.encoding = Encoding::Float64}), {"64-bit float samples" + kSamples}},
        {"µ-law", wav({.encoding = Encoding::MuLaw}), {"µ-law samples" + kSamples}},
        {"A-law", wav({.encoding = Encoding::ALaw}), {"A-law samples" + kSamples}},
        {"MS ADPCM", compressed(0x0002, 4, 100), {"MS ADPCM samples" + kSamples}},
        {"IMA ADPCM", compressed(0x0011, 4, 100), {"IMA ADPCM samples" + kSamples}},
        {"MP3 inside a WAV", compressed(0x0055, 0, 100), {"compressed samples (format 0x0055)" + kSamples}},
        // Rates: the game's sound buffers take 100 to 100,000 Hz.
        {"99 Hz", wav({.rate = 99}), {"99 Hz; the game plays 100 to 100,000 Hz"}},
        {"100,001 Hz", wav({.rate = 100001}), {"100,001 Hz; the game plays 100 to 100,000 Hz"}},
        {"192 kHz", wav({.rate = 192000}), {"192,000 Hz; the game plays 100 to 100,000 Hz"}},
        // Channels.
        {"3 channels", wav({.channels = 3}), {"3" + kChannels}},
        {"4 channels", wav({.channels = 4}), {"4" + kChannels}},
        {"5 channels", wav({.channels = 5}), {"5" + kChannels}},
        {"6 channels", wav({.channels = 6}), {"6" + kChannels}},
        // Header forms.
        {"18-byte fmt, cbSize 0", wav({.fmt = FmtForm::Plain18}), {}},
        {"8-bit with an 18-byte fmt", wav({.encoding = Encoding::Pcm8, .fmt = FmtForm::Plain18}), {}},
        {"extensible 16-bit PCM", wav({.fmt = FmtForm::Extensible40}), {kFmt40, kExtensible}},
        {"extensible 24-bit PCM", wav({.encoding = Encoding::Pcm24, .fmt = FmtForm::Extensible40}),
         {kFmt40, kExtensible, "24-bit samples" + kSamples}},
        {"extensible float", wav({.encoding = Encoding::Float32, .fmt = FmtForm::Extensible40}),
         {kFmt40, kExtensible, "32-bit float samples" + kSamples}},
        // Chunks before fmt, between fmt and data, after data, odd-sized ones padded.
        {"LIST before fmt", wav({.beforeFmt = {{"LIST", "INFOISFT"}}}), {"LIST chunk before fmt"}},
        {"odd JUNK before fmt", wav({.beforeFmt = {{"JUNK", "abc"}}}), {"JUNK chunk before fmt"}},
        {"id with a trailing space before fmt", wav({.beforeFmt = {{"id3 ", "x"}}}), {"id3 chunk before fmt"}},
        {"unprintable id before fmt", wav({.beforeFmt = {{std::string("\x01\0ab", 4), "x"}}}),
         {"\\x01\\x00ab chunk before fmt"}},
        {"data before fmt", riffBytes({dataChunk({.dataLength = 4}), fmtChunk({})}), {"data chunk before fmt"}},
        {"odd LIST between fmt and data", wav({.betweenFmtAndData = {{"LIST", "INFOISFTx"}}}), {}},
        {"fact chunk with PCM", wav({.betweenFmtAndData = {{"fact", le32(10)}}}), {}},
        {"odd chunks after data", wav({.afterData = {{"LIST", "abc"}, {"id3 ", "12345"}}}), {}},
        {"8-bit odd data then a chunk", wav({.frames = 7, .encoding = Encoding::Pcm8, .afterData = {{"JUNK", "x"}}}), {}},
        {"a tag after the RIFF", wav({.trailer = tag()}), {}},
        // Sizes around the limit: 16-bit mono, 8-bit mono, 16-bit stereo.
        {"249,998 bytes", wav({.frames = 124999}), {}},
        {"250,000 bytes", wav({.frames = 125000}), {}},
        {"249,999 bytes of 8-bit", wav({.frames = 249999, .encoding = Encoding::Pcm8}), {}},
        {"250,000 bytes of 8-bit", wav({.frames = 250000, .encoding = Encoding::Pcm8}), {}},
        // 250,001 / 22,050 = 11.34 s.
        {"250,001 bytes of 8-bit", wav({.frames = 250001, .encoding = Encoding::Pcm8}),
         {"11.3 s of 8-bit mono at 22,050 Hz is 250,001 bytes" + kLimit}},
        {"250,002 bytes", wav({.frames = 125001}), {"5.7 s of 16-bit mono at 22,050 Hz is 250,002 bytes" + kLimit}},
        // 260,190 / 44,100 = 5.9 s.
        {"5.9 s at 22,050 Hz", wav({.frames = 130095}), {"5.9 s of 16-bit mono at 22,050 Hz is 260,190 bytes" + kLimit}},
        // 250,004 / 176,400 = 1.42 s.
        {"stereo at 44,100 Hz", wav({.rate = 44100, .channels = 2, .frames = 62501}),
         {"1.4 s of 16-bit stereo at 44,100 Hz is 250,004 bytes" + kLimit}},
        // 384,000 / (48,000 * 8) = 1.0 s.
        {"a second of float stereo at 48 kHz", wav({.rate = 48000, .channels = 2, .frames = 48000, .encoding = Encoding::Float32}),
         {"32-bit float samples" + kSamples, "1.0 s of 32-bit float stereo at 48,000 Hz is 384,000 bytes" + kLimit}},
        // 253,200 / (8,000 * 12) = 2.64 s.
        {"6-channel, too long", wav({.rate = 8000, .channels = 6, .frames = 21100}),
         {"6" + kChannels, "2.6 s of 16-bit 6-channel at 8,000 Hz is 253,200 bytes" + kLimit}},
        {"ADPCM, too long", compressed(0x0002, 4, 300000),
         {"MS ADPCM samples" + kSamples, "data chunk of 300,000 bytes" + kLimit}},
        // Everything an editor's 5.1 export gets wrong, in the order of the header.
        {"5.1 float export at 96 kHz",
         wav({.rate = 96000, .channels = 6, .frames = 1000, .encoding = Encoding::Float32,
              .fmt = FmtForm::Extensible40, .beforeFmt = {{"LIST", "INFO"}}}),
         {"LIST chunk before fmt", kFmt40, kExtensible, "32-bit float samples" + kSamples, "6" + kChannels}},
        // Not a whole WAV.
        {"no fmt", riffBytes({dataChunk({.dataLength = 10})}), {"no fmt chunk"}},
        {"no data", riffBytes({fmtChunk({}), {"LIST", "INFO"}}), {"no data chunk"}},
        {"header only", "RIFF" + le32(4) + "WAVE", {"no fmt chunk", "no data chunk"}},
        {"a piece of a chunk header", "RIFF" + le32(8) + "WAVEfmt ", {"no fmt chunk", "no data chunk"}},
        {"fmt cut short", riffBytes({fmtChunk({})}).substr(0, 30),
         {"fmt chunk runs past the end of the sound", "no data chunk"}},
        {"14-byte fmt", riffBytes({{"fmt ", fmtChunk({}).body.substr(0, 14)}, dataChunk({.dataLength = 4})}),
         {"14-byte fmt chunk; the game reads 16 or 18 bytes"}},
        {"a size that jumps past everything", "RIFF" + le32(100) + "WAVELIST" + le32(0xFFFFFFF0) + std::string(80, 'x'),
         {"no fmt chunk", "no data chunk"}},
        // Other audio: what the head shows.
        {"FLAC", "fLaC" + std::string(40, '\0'), {"FLAC audio, not a WAV"}},
        {"Ogg", "OggS" + std::string(40, '\0'), {"Ogg audio, not a WAV"}},
        {"MP3 with an ID3 tag", "ID3\x03" + std::string(40, '\0'), {"MP3 audio, not a WAV"}},
        {"MP3 frame", "\xFF\xFB\x90\x64" + std::string(40, '\0'), {"MP3 audio, not a WAV"}},
        {"RIFF of another form", riffBytes({{"avih", "x"}}, {.form = "AVI "}), {"not a RIFF/WAVE file"}},
        {"nothing", "", {"not a RIFF/WAVE file"}},
        {"only RIFF", "RIFF", {"not a RIFF/WAVE file"}},
    };
    // Both ends of the 100 to 100,000 Hz range are included and must play, here as ten frames of
    // 16-bit stereo.
    for (std::uint32_t rate : {100u, 8000u, 11025u, 16000u, 22050u, 32000u, 44100u, 48000u, 88200u, 96000u, 100000u})
        cases.push_back({"rate in range", wav({.rate = rate, .channels = 2}), {}});

    // A 100-frame 16-bit mono sound with its last three bytes cut, so the data chunk's declared
    // 200 bytes no longer fit in what remains.
    std::string dataCut = wav({.frames = 100});
    dataCut.resize(dataCut.size() - 3);
    cases.push_back({"data cut short", dataCut, {"data chunk runs past the end of the sound"}});

    // ready() is checked on the same rows: it must be true exactly where no reason is expected.
    for (const auto& c : cases) {
        const gameready::Verdict v = checkBytes(c.wav);
        EXPECT_EQ(v.reasons, c.reasons) << c.what;
        EXPECT_EQ(v.ready(), c.reasons.empty()) << c.what;
    }
}

// Facts give the header as read, whatever the verdict. firstChunk is the first chunk id after WAVE
// and fmtSize the fmt body's length. dataBytes is the data length, e.g. 3 frames * 2 channels * 1
// byte = 6 and 2 * 6 * 4 = 48, or -1 with no data chunk. subFormatTag is 3 for the extensible
// float, and the other rows expect HeaderFacts' default.
TEST(GameReady, FactsAreWhatTheHeaderSays) {
    struct Case {
        const char* what;
        std::string wav;
        gameready::HeaderFacts facts;
    };
    const std::vector<Case> cases = {
        {"plain 8-bit stereo", makeWav({.rate = 11025, .channels = 2, .frames = 3, .encoding = Encoding::Pcm8}),
         {.firstChunk = "fmt ", .fmtSize = 16, .formatTag = 1, .channels = 2, .rate = 11025, .bits = 8, .dataBytes = 6}},
        {"extensible float after a LIST",
         makeWav({.rate = 48000, .channels = 6, .frames = 2, .encoding = Encoding::Float32,
                  .fmt = FmtForm::Extensible40, .beforeFmt = {{"LIST", "INFO"}}}),
         {.firstChunk = "LIST", .fmtSize = 40, .formatTag = 0xFFFE, .subFormatTag = 3, .channels = 6, .rate = 48000,
          .bits = 32, .dataBytes = 48}},
        {"no data", riffBytes({fmtChunk({.rate = 8000})}),
         {.firstChunk = "fmt ", .fmtSize = 16, .formatTag = 1, .channels = 1, .rate = 8000, .bits = 16, .dataBytes = -1}},
    };
    // Each field is compared on its own so a failure names both the field and the row.
    for (const auto& c : cases) {
        const gameready::HeaderFacts f = checkBytes(c.wav).facts;
        EXPECT_EQ(f.firstChunk, c.facts.firstChunk) << c.what;
        EXPECT_EQ(f.fmtSize, c.facts.fmtSize) << c.what;
        EXPECT_EQ(f.formatTag, c.facts.formatTag) << c.what;
        EXPECT_EQ(f.subFormatTag, c.facts.subFormatTag) << c.what;
        EXPECT_EQ(f.channels, c.facts.channels) << c.what;
        EXPECT_EQ(f.rate, c.facts.rate) << c.what;
        EXPECT_EQ(f.bits, c.facts.bits) << c.what;
        EXPECT_EQ(f.dataBytes, c.facts.dataBytes) << c.what;
    }
}

// text() joins the reasons in order with ". " and is empty for a ready sound. grouped() puts a
// comma every three digits from the right, keeps the minus sign ahead of the groups and leaves 0
// to 999 as they are.
TEST(GameReady, TextJoinsTheReasonsAndNumbersAreGrouped) {
    EXPECT_EQ(checkBytes(makeWav({.channels = 3, .frames = 2, .encoding = Encoding::Pcm24})).text(),
              "24-bit samples" + kSamples + ". 3" + kChannels);
    EXPECT_EQ(checkBytes(makeWav({.frames = 2})).text(), "");
    const std::vector<std::pair<std::int64_t, std::string>> numbers = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {22050, "22,050"}, {250000, "250,000"}, {1234567, "1,234,567"},
        {-1234, "-1,234"}};
    for (const auto& [n, text] : numbers) EXPECT_EQ(gameready::grouped(n), text) << n;
}

// A file on disk is checked as it would go into a fast file: its consistent image.
TEST(GameReady, FilesAreCheckedAsTheyWouldBeWritten) {
    struct Case {
        const char* what;
        std::string bytes;
        Reasons reasons;
    };
    // The RIFF size field, bytes 4 to 7, is set to zero. checkFile still finds fmt and data and
    // calls the sound ready, so this field does not limit where chunks are looked for.
    std::string riffZero = makeWav({.frames = 50});
    riffZero.replace(4, 4, le32(0));
    const std::string whole = makeWav({.frames = 100});
    const std::vector<Case> cases = {
        {"game-ready", whole, {}},
        {"a tag after the RIFF", makeWav({.frames = 50, .trailer = tag()}), {}},
        {"a RIFF size of 0 from a streaming writer", riffZero, {}},
        {"float", makeWav({.frames = 50, .encoding = Encoding::Float32}), {"32-bit float samples" + kSamples}},
        {"cut short", whole.substr(0, whole.size() - 5), {"data chunk runs past the end of the sound"}},
        {"no data", riffBytes({fmtChunk({})}), {"no data chunk"}},
        {"FLAC", "fLaC" + std::string(100, '\0'), {"FLAC audio, not a WAV"}},
        {"empty", "", {"not a RIFF/WAVE file"}},
    };
    // One folder serves all rows: each row writes sound.wav over the last, so every check sees
    // only its own bytes.
    TempDir d;
    for (const auto& c : cases) {
        const std::string path = d.write("sound.wav", c.bytes);
        EXPECT_EQ(gameready::checkFile(path).reasons, c.reasons) << c.what;
    }
}

// Failed reads surface as IoError instead of a verdict, for a missing sound, a missing fast file
// and a read failing inside the fmt chunk. A read error is therefore never reported as a malformed
// sound.
TEST(GameReady, FailedReadsThrow) {
    Disarm disarm;
    TempDir d;
    EXPECT_THROW(gameready::checkFile(d.file("missing.wav")), IoError);
    EXPECT_THROW(gameready::checkFastFile(d.file("missing.ffl")), IoError);
    const std::string path = d.write("sound.wav", makeWav({.frames = 100}));
    faults::failReadsFrom(path, 20);   // inside the fmt chunk
    EXPECT_THROW(gameready::checkFile(path), IoError);
    // Disarmed so that opening the file and taking its size are not hit. It is then armed again so
    // that checkImage over the whole file, from 0 to its size, meets the fault.
    faults::disarm();
    const File file(path, File::Mode::Read);
    faults::failReadsFrom(path, 20);
    EXPECT_THROW(gameready::checkImage(file, 0, file.size()), IoError);
}

// Every sound of a fast file, in listing order, each within its own bytes: a sound whose data
// runs past its entry is refused even though the next sound's bytes follow it.
TEST(GameReady, EverySoundOfAFastFile) {
    // The four sounds are a ready 8-bit one, a float one, a 16-bit stereo one missing its last
    // eight bytes, and a ready 16-bit stereo one. expected[] follows the same order.
    const std::string ready8 = makeWav({.rate = 11025, .frames = 20, .encoding = Encoding::Pcm8});
    const std::string floatWav = makeWav({.rate = 48000, .frames = 20, .encoding = Encoding::Float32});
    const std::string ready16 = makeWav({.channels = 2, .frames = 20});
    const std::string cut = ready16.substr(0, ready16.size() - 8);
    const std::vector<std::string> names = {"a.wav", "b.wav", "c.wav", "d.wav"};
    const std::vector<std::string> sounds = {ready8, floatWav, cut, ready16};
    const Reasons expected[] = {{}, {"32-bit float samples" + kSamples}, {"data chunk runs past the end of the sound"}, {}};

    TempDir d;
    std::vector<CommonRecord> records;
    for (std::size_t i = 0; i < sounds.size(); ++i) records.push_back({names[i], sounds[i]});
    // COMMON.FFL finds each sound by its RIFF size, so a sound cut short only fits the RFFL file.
    records.erase(records.begin() + 2);
    struct Case {
        const char* what;
        std::string path;
        std::vector<std::size_t> listed;   // which of `sounds` the file holds, in order
    };
    // The RFFL stores each name under sound\Env\, yet each verdict's name is the bare file name.
    // Its index is its position in the fast file, 0 to 2 for COMMON.FFL, not its index into
    // sounds.
    const std::vector<Case> cases = {
        {"RFFL", d.write("level.ffl", rfflBytes(namedEntries(sounds, [&](std::size_t i) { return "sound\\Env\\" + names[i]; }))),
         {0, 1, 2, 3}},
        {"COMMON.FFL", d.write("COMMON.FFL", commonBytes(records)), {0, 1, 3}},
    };
    for (const auto& c : cases) {
        const auto verdicts = gameready::checkFastFile(c.path);
        // ASSERT so the loop below never indexes past the verdicts.
        ASSERT_EQ(verdicts.size(), c.listed.size()) << c.what;
        for (std::size_t i = 0; i < verdicts.size(); ++i) {
            EXPECT_EQ(verdicts[i].index, i) << c.what;
            EXPECT_EQ(verdicts[i].name, names[c.listed[i]]) << c.what;
            EXPECT_EQ(verdicts[i].verdict.reasons, expected[c.listed[i]]) << c.what << " " << names[c.listed[i]];
        }
    }
}
