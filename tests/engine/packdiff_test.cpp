/*
 * Tests pack::diffFastFiles, which compares a fast file with its backup and lists each sound that
 * changed, was added or was removed. Each test writes both files into a TempDir with the
 * fflbuilder helpers. It converts the returned SoundDifference list to Expected values and
 * compares them, so a mismatch prints every field through operator<<. Sounds are matched by folder
 * and name and duplicates by their order, while COMMON.FFL sounds are matched by name alone. Files
 * that cannot be compared raise Refused or IoError.
 */
#include "sound/packdiff.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/tempdir.hpp"
#include "tests/support/thrown.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <tuple>

using namespace yp;
using namespace yp::test;
using pack::DiffKind;

namespace {

// One difference as a test states it: what, where in each file, which sound, both lengths.
struct Expected {
    DiffKind kind;
    // Each is the sound's index in that file, or nothing on the side where the sound does not
    // exist.
    std::optional<std::size_t> before, after;
    std::string name, path;
    std::int64_t beforeLength, afterLength;
    // The defaulted comparison lets EXPECT_EQ compare whole vectors of Expected.
    bool operator==(const Expected&) const = default;
};

// Lets gtest print an Expected in a failure: the kind word, both indices with '-' for none,
// path|name, then both lengths.
std::ostream& operator<<(std::ostream& os, const Expected& e) {
    auto index = [](const std::optional<std::size_t>& i) { return i ? std::to_string(*i) : std::string("-"); };
    return os << pack::kindWord(e.kind) << ' ' << index(e.before) << ' ' << index(e.after) << ' ' << e.path << '|'
              << e.name << ' ' << e.beforeLength << ' ' << e.afterLength;
}

// Keeps diffFastFiles' order and copies only the fields a test states, in Expected's field order.
std::vector<Expected> asExpected(const std::vector<pack::SoundDifference>& diffs) {
    std::vector<Expected> out;
    for (const auto& d : diffs)
        out.push_back({d.kind, d.beforeIndex, d.afterIndex, d.name, d.path, d.beforeLength, d.afterLength});
    return out;
}

// Every test sound is 11025 Hz mono 8-bit. A file is its data plus 44 header bytes, as the lengths
// expected below show: wav(100) is 144 bytes, wav(300) is 344 and wav(50) is 94.
std::string wav(std::uint32_t dataLength, char fill) {
    return wavBytes({.rate = 11025, .channels = 1, .bits = 8, .dataLength = dataLength, .fill = fill});
}

// A sound whose bytes differ from `w` in one byte only, at `at` (counted from its start).
std::string withByte(std::string w, std::size_t at, char byte) {
    // at() throws std::out_of_range for a position past the end, so a mistaken offset fails the
    // test instead of writing beyond the string.
    w.at(at) = byte;
    return w;
}

// The length recorded for the side a sound is missing from.
constexpr std::int64_t kNone = -1;

} // namespace

TEST(PackDiff, ListsWhatChangedBetweenTwoSoundFastFiles) {
    const std::string a = wav(100, 'a'), b = wav(300, 'b'), c = wav(50, 'c');
    // Big enough for several blocks: a difference in its last block only must still show.
    const std::string big = wav(200000, 'g');
    struct Case {
        const char* what;
        std::vector<FflEntry> before, after;
        std::vector<Expected> expected;
    };
    // Added entries come first in after's order, then Removed entries in before's order. Equal
    // sounds that only moved to new indices, like a.wav and c.wav, are no difference, and neither
    // are later sounds shifted by a longer a.wav.
    const std::vector<Case> cases = {
        {"identical files", {{"sound\\E\\a.wav", a}, {"sound\\E\\b.wav", b}},
         {{"sound\\E\\a.wav", a}, {"sound\\E\\b.wav", b}}, {}},
        {"same length, one byte differs",
         {{"sound\\E\\a.wav", a}, {"sound\\E\\b.wav", b}, {"sound\\E\\c.wav", c}},
         {{"sound\\E\\a.wav", a}, {"sound\\E\\b.wav", withByte(b, 200, 'x')}, {"sound\\E\\c.wav", c}},
         {{DiffKind::Changed, 1, 1, "b.wav", "sound\\E", 344, 344}}},
        {"a difference in the last block of a long sound",
         {{"sound\\E\\a.wav", a}, {"sound\\E\\big.wav", big}},
         {{"sound\\E\\a.wav", a}, {"sound\\E\\big.wav", withByte(big, big.size() - 1, 'h')}},
         {{DiffKind::Changed, 1, 1, "big.wav", "sound\\E", 200044, 200044}}},
        {"other lengths, the later sounds moved but equal",
         {{"sound\\E\\a.wav", a}, {"sound\\E\\b.wav", b}, {"sound\\E\\c.wav", c}},
         {{"sound\\E\\a.wav", wav(1000, 'n')}, {"sound\\E\\b.wav", b}, {"sound\\E\\c.wav", c}},
         {{DiffKind::Changed, 0, 0, "a.wav", "sound\\E", 144, 1044}}},
        {"added and removed, in after's order then before's",
         {{"sound\\E\\a.wav", a}, {"sound\\E\\gone1.wav", b}, {"sound\\E\\c.wav", c}, {"sound\\E\\gone2.wav", c}},
         {{"sound\\E\\new.wav", b}, {"sound\\E\\a.wav", a}, {"sound\\E\\c.wav", c}},
         {{DiffKind::Added, std::nullopt, 0, "new.wav", "sound\\E", kNone, 344},
          {DiffKind::Removed, 1, std::nullopt, "gone1.wav", "sound\\E", 344, kNone},
          {DiffKind::Removed, 3, std::nullopt, "gone2.wav", "sound\\E", 94, kNone}}},
        {"one name in two folders: matched by the folder, whatever the order",
         {{"sound\\One\\drip.wav", a}, {"sound\\Two\\drip.wav", b}},
         {{"sound\\Two\\drip.wav", withByte(b, 60, 'y')}, {"sound\\One\\drip.wav", a}},
         {{DiffKind::Changed, 1, 0, "drip.wav", "sound\\Two", 344, 344}}},
        {"one internal name given twice: matched by its order",
         {{"sound\\E\\drip.wav", a}, {"sound\\E\\drip.wav", b}},
         {{"sound\\E\\drip.wav", a}, {"sound\\E\\drip.wav", c}},
         {{DiffKind::Changed, 1, 1, "drip.wav", "sound\\E", 344, 94}}},
        {"a name given twice, once more afterwards",
         {{"sound\\E\\drip.wav", a}, {"sound\\E\\drip.wav", b}},
         {{"sound\\E\\drip.wav", a}, {"sound\\E\\drip.wav", b}, {"sound\\E\\drip.wav", c}},
         {{DiffKind::Added, std::nullopt, 2, "drip.wav", "sound\\E", kNone, 94}}},
        {"the name's case is part of the name",
         {{"sound\\E\\a.wav", a}}, {{"sound\\E\\A.wav", a}},
         {{DiffKind::Added, std::nullopt, 0, "A.wav", "sound\\E", kNone, 144},
          {DiffKind::Removed, 0, std::nullopt, "a.wav", "sound\\E", 144, kNone}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        const std::string before = d.write("SND12.bak", rfflBytes(c.before));
        const std::string after = d.write("SND12.FFL", rfflBytes(c.after));
        EXPECT_EQ(asExpected(pack::diffFastFiles(before, after)), c.expected);
    }
}

// foreignLayouts gives builder options for other layouts of the same sounds. Each layout must
// compare equal to the builder's own, and one changed byte in b.wav must give exactly one Changed
// with both lengths 74, that is 30 data bytes plus 44.
TEST(PackDiff, ReadsFastFilesLaidOutByOtherProgramsAsTheyAre) {
    // Gaps and padding move the sounds' bytes; the same sounds must still compare equal.
    const std::vector<FflEntry> entries = {{"sound\\E\\a.wav", wav(100, 'a')}, {"sound\\E\\b.wav", wav(30, 'b')}};
    std::vector<FflEntry> changed = entries;
    changed[1].data = withByte(changed[1].data, 50, 'q');
    for (const NamedLayout& layout : foreignLayouts()) {
        SCOPED_TRACE(layout.what);
        TempDir d;
        const std::string ours = d.write("ours.ffl", rfflBytes(entries));
        EXPECT_TRUE(pack::diffFastFiles(ours, d.write("same.ffl", rfflBytes(entries, layout.options))).empty());
        EXPECT_EQ(asExpected(pack::diffFastFiles(ours, d.write("changed.ffl", rfflBytes(changed, layout.options)))),
                  (std::vector<Expected>{{DiffKind::Changed, 1, 1, "b.wav", "sound\\E", 74, 74}}));
    }
}

TEST(PackDiff, CommonFflAndItsBackupAreComparedByName) {
    const std::string a = wav(10, 'a'), b = wav(20, 'b'), c = wav(30, 'c');
    const std::string before = commonBytes({{"a.wav", a}, {"b.wav", b}, {"c.wav", c}});
    // The separators are not part of any sound: a changed one is no difference.
    const std::string after = commonBytes({{"a.wav", a}, {"b.wav", withByte(b, 44, 'z'), std::string("\0\0", 2)},
                                           {"d.wav", c}});
    // Byte 44 is the first data byte after the header, so b.wav changes but keeps its 64 bytes.
    // d.wav taking c.wav's place is one Added and one Removed, because COMMON.FFL sounds are
    // matched by name with an empty path.
    const std::vector<Expected> expected = {{DiffKind::Changed, 1, 1, "b.wav", "", 64, 64},
                                            {DiffKind::Added, std::nullopt, 2, "d.wav", "", kNone, 74},
                                            {DiffKind::Removed, 2, std::nullopt, "c.wav", "", 74, kNone}};
    // The backup's name says it is COMMON.FFL's, whichever side it stands on.
    struct Case { const char* beforeName; const char* afterName; };
    // Either file's name can mark the pair as COMMON.FFL's, whatever its case or folder.
    // Common.bak, common.ffl and COMMON.BAK all lead to the name-based comparison.
    for (const Case n : {Case{"Common.bak", "COMMON.FFL"}, Case{"old/common.ffl", "x.ffl"}, Case{"COMMON.BAK", "y.ffl"}}) {
        SCOPED_TRACE(n.beforeName);
        TempDir d;
        EXPECT_EQ(asExpected(pack::diffFastFiles(d.write(n.beforeName, before), d.write(n.afterName, after))),
                  expected);
    }
}

TEST(PackDiff, RefusesFilesThatCannotBeCompared) {
    const std::vector<FflEntry> entries = {{"sound\\E\\a.wav", wav(10, 'a')}};
    const std::string rffl = rfflBytes(entries);
    const std::string common = commonBytes({{"a.wav", wav(10, 'a')}});
    const std::string graphics = rfflBytes({{"graphics\\x.wav", wav(10, 'a')}});
    struct Case {
        const char* what;
        const char* beforeName;
        std::optional<std::string> before; // not written when nothing
        const char* afterName;
        std::string after;
        std::string message;               // the start of the refusal
        bool io;                           // an IoError rather than a refusal
    };
    // A sound fast file against COMMON.FFL, a graphics archive, or bytes that are no fast file at
    // all give Refused with a fixed opening. A missing backup, or one cut 5 bytes short, gives
    // IoError instead.
    const std::vector<Case> cases = {
        {"a sound fast file against COMMON.FFL", "SND1.FFL", rffl, "COMMON.FFL", common,
         "{dir}/SND1.FFL is a sound fast file, {dir}/COMMON.FFL is COMMON.FFL", false},
        {"COMMON.FFL's backup holding a sound fast file", "Common.bak", rffl, "COMMON.FFL", common,
         "{dir}/Common.bak is a sound fast file", false},
        {"a graphics fast file", "SND1.bak", graphics, "SND1.FFL", rffl, "FFL SELECTED IS A GRAPHICS FFL!!!", false},
        {"no fast file at all", "SND1.bak", std::string("not an archive at all"), "SND1.FFL", rffl, "Not A Fast File - Incorrect Format", false},
        {"a missing backup", "SND1.bak", std::nullopt, "SND1.FFL", rffl, "", true},
        {"a sound cut short", "SND1.bak", rffl.substr(0, rffl.size() - 5), "SND1.FFL", rffl, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        // A case with no bytes gets only a path, so that file is missing.
        const std::string before = c.before ? d.write(c.beforeName, *c.before) : d.file(c.beforeName);
        const std::string after = d.write(c.afterName, c.after);
        auto call = [&] { pack::diffFastFiles(before, after); };
        if (c.io) {
            EXPECT_TRUE(messageThrown<IoError>(call));
            continue;
        }
        const auto message = messageThrown<Refused>(call);
        ASSERT_TRUE(message);
        std::string wanted = c.message;
        // Each five-character {dir} is replaced by the temp folder's path, so the expected text
        // holds the real file paths.
        for (auto at = wanted.find("{dir}"); at != std::string::npos; at = wanted.find("{dir}"))
            wanted.replace(at, 5, d.path());
        // Only the message's start is compared; whatever follows it is left free.
        EXPECT_EQ(message->substr(0, wanted.size()), wanted);
    }
}
