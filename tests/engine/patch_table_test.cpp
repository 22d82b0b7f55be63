/*
 * Checks a table that keeps a list of lines beside same-indexed slots. Append adds a line and its
 * slot at the end. Remove shifts every later line and slot down by one and empties the freed last
 * slot. A full table refuses further appends until something is removed. Each test builds its own
 * PatchTable, so no state carries between tests.
 */
#include "patch/patchtable.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace yp;

namespace {

// Builds a distinct PatchR for each index, for example "snd2.wav" and "LEVEL2.FFL" for index 2, so
// a slot that moved apart from its line fails the equality check.
PatchR member(const std::string& src, int index) {
    return PatchR{src, index, "snd" + std::to_string(index) + ".wav", "LEVEL" + std::to_string(index) + ".FFL"};
}

} // namespace

TEST(PatchTable, RemovingMovesLaterSlotsDownWithTheirLines) {
    // Each case lists, in order, the original indices expected to remain; removing 1 from 0, 1, 2
    // leaves 0 and then 2 at positions 0 and 1.
    struct Case { std::size_t removed; std::vector<int> left; };
    const Case cases[] = {
        {0, {1, 2}},
        {1, {0, 2}},
        {2, {0, 1}},
    };
    for (const Case& c : cases) {
        PatchTable t;
        for (int i = 0; i < 3; ++i) t.append("/wavs/src" + std::to_string(i) + ".wav", member("src" + std::to_string(i) + ".wav", i));
        t.remove(c.removed);
        ASSERT_EQ(t.count(), c.left.size()) << "removed " << c.removed;
        for (std::size_t k = 0; k < c.left.size(); ++k) {
            const int was = c.left[k];
            EXPECT_EQ(t.line(k), "/wavs/src" + std::to_string(was) + ".wav") << "removed " << c.removed << " line " << k;
            EXPECT_EQ(t.slot(k), member("src" + std::to_string(was) + ".wav", was)) << "removed " << c.removed << " slot " << k;
        }
        // The slot freed at the end is empty again, so a later member starts clean.
        EXPECT_EQ(t.slot(2), PatchR{});
    }
}

TEST(PatchTable, AppendAfterRemoveFillsTheSlotOfTheNewLine) {
    PatchTable t;
    t.append("/a/x.wav", member("x.wav", 0));
    t.append("/a/y.wav", member("y.wav", 1));
    t.remove(0);
    // After y moved down to position 0, the new line lands at position 1, and its member must sit
    // in slot 1 beside it.
    t.append("/a/z.wav", member("z.wav", 7));
    ASSERT_EQ(t.count(), 2u);
    EXPECT_EQ(t.line(1), "/a/z.wav");
    EXPECT_EQ(t.slot(1), member("z.wav", 7));
    EXPECT_EQ(t.slot(0), member("y.wav", 1));
}

TEST(PatchTable, RefusesMemberBeyondTheLastSlot) {
    PatchTable t;
    for (std::size_t k = 0; k < PatchTable::kSlots; ++k) t.append("/w/" + std::to_string(k) + ".wav", member("m.wav", int(k)));
    EXPECT_TRUE(t.full());
    try {
        t.append("/w/extra.wav", member("extra.wav", 0));
        FAIL() << "member 1446 accepted";
    } catch (const Refused& e) {
        // The last line reads "/w/1444.wav", so kSlots is 1445 and the refusal names that limit;
        // the checks below show the refused append left the count and the last line and slot
        // unchanged.
        EXPECT_NE(std::string(e.what()).find("1445"), std::string::npos) << e.what();
    }
    EXPECT_EQ(t.count(), PatchTable::kSlots);
    EXPECT_EQ(t.line(PatchTable::kSlots - 1), "/w/1444.wav");
    EXPECT_EQ(t.slot(PatchTable::kSlots - 1), member("m.wav", 1444));
    // Removing one makes room again.
    t.remove(0);
    EXPECT_NO_THROW(t.append("/w/extra.wav", member("extra.wav", 0)));
}

TEST(PatchTable, RemovingAMissingLineIsAnError) {
    PatchTable t;
    // Removing from an empty table, or past the last line, throws std::out_of_range and leaves the
    // count as it was.
    EXPECT_THROW(t.remove(0), std::out_of_range);
    t.append("/a/x.wav", member("x.wav", 0));
    EXPECT_THROW(t.remove(1), std::out_of_range);
    EXPECT_EQ(t.count(), 1u);
}
