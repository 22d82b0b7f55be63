/*
 * Tests readCommonFfl, which walks a COMMON.FFL file: two leading bytes, then records, each a
 * NUL-terminated name followed by a RIFF WAV. Each record's length is the WAV's chunk-size field
 * plus 8, kept even when it runs past the end or is negative. The next name is sought that many
 * bytes plus two separator bytes on. The walker calls a callback for each record in order and
 * reports how the file ended: Normal, InsideName or Failed. It returns an error with the records
 * read so far when it cannot read a chunk size. isCommonFfl recognises the file name in any case.
 */
#include "fastfile/commonffl.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

using namespace yp;
using namespace yp::test;
using commonffl::Ending;

namespace {

// A "WAV" of `total` bytes whose chunk size field says `chunk`.
std::string wavWithChunk(std::int32_t chunk, std::size_t total = 44) {
    // A 44-byte header with no data, padded with 'x' or cut short to total bytes. Its chunk size
    // at byte 4 is then overwritten; with total 8 only "RIFF" and the size are left.
    std::string w = wavBytes(22050, 1, 16, 0);
    w.resize(total, 'x');
    writeLE32(reinterpret_cast<unsigned char*>(w.data()) + 4, chunk);
    return w;
}

struct Want { std::string name; std::int32_t offset, length; };

} // namespace

TEST(CommonFflWalker, WalksRecordsToBothEndings) {
    const std::string w44 = wavBytes(22050, 1, 16, 0); // chunk size 36: 44 bytes in all
    const std::string w60 = wavBytes(11025, 2, 8, 16);
    std::vector<CommonRecord> many;
    std::vector<Want> manyWant;
    // Offsets start after the two leading bytes. Each record takes its name, a NUL, 44 bytes of
    // WAV and 2 separator bytes, so s0.wav starts its data at 2 + 7 = 9.
    std::int32_t pos = 2;
    for (int i = 0; i < 200; ++i) {
        std::string name = "s";
        name += std::to_string(i) + ".wav";
        many.push_back({name, w44});
        manyWant.push_back({name, pos + std::int32_t(name.size()) + 1, 44});
        pos += std::int32_t(name.size()) + 1 + 44 + 2;
    }

    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Want> want;
        Ending ending;
    };
    // Worked offsets: drip.wav's data starts at 2 + 9 = 11. After a.wav's 60 bytes at 8 come 2
    // separator bytes and "bb.wav\0", giving 77. With a chunk size of 0 the length is 8 and
    // b.wav's data starts at 8 + 8 + 2 + 6 = 24.
    const std::vector<Case> cases = {
        {"one record", commonBytes({{"drip.wav", w44}}), {{"drip.wav", 11, 44}}, Ending::Normal},
        {"records of different sizes", commonBytes({{"a.wav", w60}, {"bb.wav", w44}}),
         {{"a.wav", 8, 60}, {"bb.wav", 8 + 60 + 2 + 7, 44}}, Ending::Normal},
        {"end inside a name", commonBytes({{"a.wav", w44}}) + "partial.w",
         {{"a.wav", 8, 44}}, Ending::InsideName},
        {"end right after a name's NUL", commonBytes({{"a.wav", w44}}) + std::string("b.wav\0", 6),
         {{"a.wav", 8, 44}}, Ending::InsideName},
        {"end inside the first name", std::string("\xFF\xFFnoname", 8), {}, Ending::InsideName},
        {"no separator after the last record", commonBytes({{"a.wav", w44, ""}}), {{"a.wav", 8, 44}}, Ending::Normal},
        {"more records than the window's table", commonBytes(many), manyWant, Ending::Normal},
        {"chunk size past the end", commonBytes({{"a.wav", wavWithChunk(100000)}}), {{"a.wav", 8, 100008}}, Ending::Normal},
        {"zero chunk size: the next name follows 10 bytes on",
         commonBytes({{"a.wav", wavWithChunk(0, 8)}, {"b.wav", w44}}),
         {{"a.wav", 8, 8}, {"b.wav", 8 + 8 + 2 + 6, 44}}, Ending::Normal},
        {"negative chunk size ends the walk", commonBytes({{"a.wav", wavWithChunk(-1000)}, {"b.wav", w44}}),
         {{"a.wav", 8, -992}}, Ending::Normal},
        {"chunk size -10 steps on to the data's start",
         commonBytes({{"a.wav", wavWithChunk(-10, 8)}}),
         {{"a.wav", 8, -2}}, Ending::Normal},
    };
    for (const auto& c : cases) {
        TempDir d;
        std::vector<std::size_t> told;
        const auto l = commonffl::readCommonFfl(d.write("COMMON.FFL", c.bytes),
                                                [&](const WavRec&, std::size_t i) { told.push_back(i); });
        EXPECT_FALSE(l.error) << c.what << ": " << l.error->what();
        EXPECT_EQ(l.ending, c.ending) << c.what;
        ASSERT_EQ(l.recs.size(), c.want.size()) << c.what;
        for (std::size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(l.recs[i].name, c.want[i].name) << c.what << " #" << i;
            EXPECT_EQ(l.recs[i].offset, c.want[i].offset) << c.what << " #" << i;
            EXPECT_EQ(l.recs[i].length, c.want[i].length) << c.what << " #" << i;
            // Records from COMMON.FFL carry no length position and no path.
            EXPECT_EQ(l.recs[i].lengthpos, 0);
            EXPECT_EQ(l.recs[i].path, "");
            EXPECT_EQ(told[i], i) << c.what;
        }
        EXPECT_EQ(told.size(), c.want.size()) << c.what;
    }
}

TEST(CommonFflWalker, HugeChunkSizesStillEndTheWalk) {
    // 0x7FFFFFF7 + 8 is exactly the largest int32. 0x7FFFFFFF and 0x80000000 pass that limit once
    // 8 is added, and -9 and -11 give lengths of -1 and -3. In each case the walk must still end
    // Normal with a.wav first.
    for (std::int32_t chunk : {0x7FFFFFF7, 0x7FFFFFFF, std::int32_t(0x80000000), -9, -11}) {
        TempDir d;
        const auto l = commonffl::readCommonFfl(
            d.write("common.ffl", commonBytes({{"a.wav", wavWithChunk(chunk)}, {"b.wav", wavBytes(8000, 1, 8, 0)}})));
        EXPECT_FALSE(l.error) << chunk;
        EXPECT_EQ(l.ending, Ending::Normal) << chunk;
        ASSERT_GE(l.recs.size(), 1u) << chunk;
        EXPECT_EQ(l.recs[0].name, "a.wav") << chunk;
    }
}

TEST(CommonFflWalker, UnreadableChunkSizeFailsKeepingEarlierRecords) {
    const std::string w44 = wavBytes(22050, 1, 16, 0);
    struct Case { const char* what; std::string bytes; std::size_t recs; };
    // A chunk size needs 8 bytes after the NUL: "RIFF" and the size. With fewer, the walk fails
    // with kReadBeyondEnd and keeps the records before it; an empty file lacks even the leading
    // bytes.
    const std::vector<Case> cases = {
        {"fewer than 8 bytes after the NUL", commonBytes({{"a.wav", w44}}) + std::string("b.wav\0RIFF", 10), 1},
        {"one byte after the NUL", commonBytes({{"a.wav", w44}}) + std::string("b.wav\0R", 7), 1},
        {"nothing after the two leading bytes", std::string(2, '\0'), 0},
        {"empty file", "", 0},
    };
    for (const auto& c : cases) {
        TempDir d;
        const auto l = commonffl::readCommonFfl(d.write("COMMON.FFL", c.bytes));
        ASSERT_TRUE(l.error) << c.what;
        EXPECT_EQ(l.error->message, kReadBeyondEnd) << c.what;
        EXPECT_EQ(l.ending, Ending::Failed) << c.what;
        EXPECT_EQ(l.recs.size(), c.recs) << c.what;
    }
    TempDir d;
    // A file that does not exist fails at open.
    EXPECT_EQ(commonffl::readCommonFfl(d.file("COMMON.FFL")).error->operation, "open");
}

TEST(CommonFflWalker, RecognisesTheNameInAnyCase) {
    struct Case { const char* path; bool common; };
    const std::vector<Case> cases = {
        {"COMMON.FFL", true}, {"/game/fastfile/common.ffl", true}, {"/x/Common.Ffl", true},
        {"/x/COMMON.FFL.bak", false}, {"/x/xcommon.ffl", false}, {"/COMMON.FFL/other.ffl", false},
        {"/x/common.fl", false}, {"", false},
    };
    // Only a last path part equal to common.ffl in any case counts; an empty path does not.
    for (const auto& c : cases) EXPECT_EQ(commonffl::isCommonFfl(c.path), c.common) << c.path;
}
