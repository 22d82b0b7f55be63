// Converted copies live in a private folder of their own under $TMPDIR, keep the original's
// name, never replace one another, and are gone with the object that made them.
#include "platform/files.hpp"
#include "sound/convertedcopy.hpp"
#include "tests/support/scopedenv.hpp"
#include "tests/support/tempdir.hpp"
#include "tests/support/tone.hpp"
#include "tests/support/wavgen.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace yp;
using namespace yp::test;

TEST(ConvertedCopies, PrivateFolderOriginalNamesRemovedAtTheEnd) {
    TempDir d;
    const std::string tmp = d.mkdir("tmp");
    ScopedEnv tmpdir("TMPDIR", tmp);
    // Two sources share the name roar.wav in different folders, one has an upper-case extension,
    // and one has no extension at all, so naming and collision rules are all exercised.
    const std::string first = d.write("a/roar.wav", makeWav({.rate = 22050, .seconds = 0.2, .encoding = Encoding::Float32}));
    const std::string second = d.write("b/roar.wav", makeWav({.rate = 11025, .channels = 2, .seconds = 0.3, .encoding = Encoding::Pcm24}));
    const std::string upper = d.write("c/Growl.WAV", makeWav({.rate = 8000, .seconds = 0.1, .encoding = Encoding::MuLaw}));
    const std::string noExtension = d.write("c/hiss", makeWav({.rate = 8000, .seconds = 0.1, .encoding = Encoding::Pcm8}));
    {
        convert::ConvertedCopies copies;
        // The private folder is created lazily, so nothing may appear under TMPDIR before the
        // first make call.
        EXPECT_EQ(files::listDir(tmp), std::vector<std::string>{}) << "made before it was needed";
        const auto a = copies.make(first, {});
        const auto b = copies.make(second, {});
        const auto c = copies.make(upper, {});
        const auto h = copies.make(noExtension, {});

        // Case holds a reference, which is safe because a, b, c and h outlive the loop. Float32,
        // Pcm24 and MuLaw sources all come out 16-bit, Pcm8 stays 8-bit, and rate and channel
        // count are kept from the source.
        struct Case { const convert::ConvertedCopies::Copy& copy; const char* name; std::uint32_t rate; int channels; int bits; };
        for (const Case& k : {Case{a, "roar.wav", 22050, 1, 16}, Case{b, "roar.wav", 11025, 2, 16}, Case{c, "Growl.WAV", 8000, 1, 16},
                              Case{h, "hiss.wav", 8000, 1, 8}}) {
            SCOPED_TRACE(k.name);
            EXPECT_EQ(files::fileName(k.copy.path), k.name);
            // rfind with position 0 can only match at the start, so this is a prefix test that the
            // copy sits under TMPDIR.
            EXPECT_EQ(k.copy.path.rfind(tmp + "/", 0), 0u) << k.copy.path;
            const GameWav w = readGameWavFile(k.copy.path);
            EXPECT_EQ(w.rate, k.rate);
            EXPECT_EQ(int(w.channels), k.channels);
            EXPECT_EQ(int(w.bits), k.bits);
            // The plan returned with the copy must agree with the file actually written, both in
            // rate and in frame count.
            EXPECT_EQ(k.copy.plan.rate, k.rate);
            EXPECT_EQ(k.copy.plan.frames, w.frames);
        }
        // The two roar.wav copies need distinct paths, and their bytes differ too, so neither
        // overwrote the other.
        EXPECT_NE(a.path, b.path);
        EXPECT_NE(files::readWholeFile(a.path), files::readWholeFile(b.path));

        // One folder under TMPDIR, for the user alone.
        const auto made = files::listDir(tmp);
        ASSERT_EQ(made.size(), 1u);
        struct stat st {};
        ASSERT_EQ(::stat(files::join(tmp, made[0]).c_str(), &st), 0);
        // Only the permission bits are compared, and they must be 0700: owner read, write and
        // search, nothing for group or others.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    // Leaving the scope destroys copies, which must remove the folder along with every copy in it.
    EXPECT_EQ(files::listDir(tmp), std::vector<std::string>{});
    // The originals are as they were.
    EXPECT_EQ(files::listDir(d.file("c")), (std::vector<std::string>{"Growl.WAV", "hiss"}));
}

TEST(ConvertedCopies, DescribePlan) {
    // dataBytes is derived as frames × channels × bits / 8, so 70560 mono 16-bit frames give
    // 141120 bytes.
    const auto plan = [](std::uint32_t rate, int channels, int bits, std::int64_t frames, std::string choice = {}) {
        convert::Plan p;
        p.rate = rate;
        p.channels = channels;
        p.bits = bits;
        p.frames = frames;
        p.dataBytes = frames * channels * bits / 8;
        p.choice = std::move(choice);
        return p;
    };
    struct Case { convert::Plan plan; std::string text; };
    const std::vector<Case> cases = {
        {plan(22050, 1, 16, 70560), "16-bit mono at 22,050 Hz, 3.2 s"},
        {plan(8000, 2, 8, 4000), "8-bit stereo at 8,000 Hz, 0.5 s"},
        {plan(44100, 1, 16, 264600, "mono at 44,100 Hz to fit"), "16-bit mono at 44,100 Hz, 6.0 s (mono at 44,100 Hz to fit)"},
    };
    // Duration is frames divided by rate (70560 / 22050 = 3.2 s, 264600 / 44100 = 6.0 s), rates
    // print with a thousands comma, and a non-empty choice is appended in parentheses.
    for (const auto& c : cases) EXPECT_EQ(convert::describePlan(c.plan), c.text);
}
