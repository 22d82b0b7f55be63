/*
 * Tests buildHandoffBlock and destinationPath, which together pack a PatchTable's WAV files into
 * one block. parseBlock reads the block independently of the builder: "RFFL", a little-endian
 * member count, then for each member a 260-byte NUL-padded destination path, a little-endian
 * 32-bit size and the file's bytes. destinationPath picks each sound's path from the target
 * archive name and the FflUp catalogue. Paths and sources that are too large are refused, while
 * unreadable sources raise IoError.
 */
#include "patch/handoff.hpp"
#include "platform/files.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/ordinaryuser.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace yp;
using yp::test::AsOrdinaryUser;
using yp::test::markedBytes;
using yp::test::TempDir;

namespace {

// A member block read back from the hand-off block, independently of the builder.
struct Member { std::string field; std::int32_t size; std::string data; };

// Reads members until the block ends and expects the last one to end exactly there. The count goes
// out through the reference, so it can be checked against the number of members found.
std::vector<Member> parseBlock(const std::string& block, std::int32_t& count) {
    EXPECT_GE(block.size(), 8u);
    EXPECT_EQ(block.substr(0, 4), "RFFL");
    const auto* b = reinterpret_cast<const unsigned char*>(block.data());
    count = readLE32(b + 4);
    std::vector<Member> out;
    std::size_t at = 8;
    while (at < block.size()) {
        Member m;
        m.field = block.substr(at, 260);
        m.size = readLE32(b + at + 260);
        m.data = block.substr(at + 264, std::size_t(m.size));
        at += 264 + std::size_t(m.size);
        out.push_back(m);
    }
    EXPECT_EQ(at, block.size());
    return out;
}

// Pads a path with NULs to the 260-byte field, which assumes the path is at most 260 characters.
std::string padded(const std::string& path) { return path + std::string(260 - path.size(), '\0'); }

} // namespace

TEST(PatchHandoff, OneMemberBlockCarriesPaddedPathSizeAndWav) {
    TempDir d;
    const std::string wav = markedBytes(2000, 3);
    PatchTable t;
    t.append(d.write("boom.wav", wav), PatchR{"boom.wav", 4, "drip.wav", "MYLEVEL.FFL"});
    const std::vector<FflUp> catalogue = {{"sound\\Env\\Other", "other.ffl"}, {"sound\\Env\\MyLevel", "MyLevel.ffl"}};

    const std::string block = buildHandoffBlock(t, catalogue);
    // 2272 bytes is the 8-byte header, plus 264 for the path field and size, plus the 2000-byte
    // WAV.
    EXPECT_EQ(block.size(), 2272u);
    std::int32_t count = -1;
    const auto members = parseBlock(block, count);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(members.size(), 1u);
    // The target MYLEVEL.FFL matches MyLevel.ffl in the catalogue. The path is that entry's
    // folder, a backslash, and the record's internal name drip.wav.
    EXPECT_EQ(members[0].field, padded("sound\\Env\\MyLevel\\drip.wav"));
    EXPECT_EQ(members[0].size, 2000);
    EXPECT_EQ(members[0].data, wav);
}

TEST(PatchHandoff, DestinationPathRules) {
    const std::vector<FflUp> catalogue = {
        {"sound\\First", "dup.ffl"},
        {"sound\\Env\\MyLevel", "MyLevel.ffl"},
        {"sound\\Second", "DUP.FFL"},
    };
    struct Case { const char* what; std::string tgtffl; std::string expected; };
    // For COMMON.FFL, matched exactly, the path is the sound's name alone. Otherwise the last
    // catalogue entry whose upper-cased file name equals the target gives the folder, and no match
    // gives an empty path. Lower-case common.ffl therefore finds nothing.
    const Case cases[] = {
        {"common archive: the name alone", "COMMON.FFL", "drip.wav"},
        {"catalogue filename compared in upper case", "MYLEVEL.FFL", "sound\\Env\\MyLevel\\drip.wav"},
        {"several entries: the last one counts", "DUP.FFL", "sound\\Second\\drip.wav"},
        {"no entry: empty path", "GONE.FFL", ""},
        {"COMMON.FFL is compared exactly", "common.ffl", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(destinationPath(PatchR{"boom.wav", 0, "drip.wav", c.tgtffl}, catalogue), c.expected) << c.what;
}

TEST(PatchHandoff, MembersKeepOrderAndAShortPathFollowsALongOneWithNulsOnly) {
    TempDir d;
    // The 230-character folder makes the first path long. The second member's field must then hold
    // x.wav followed by NULs only, with no leftover bytes from the first path.
    const std::string longDir = "sound\\" + std::string(230, 'L');
    const std::vector<FflUp> catalogue = {{longDir, "long.ffl"}};
    const std::string a = markedBytes(300, 1), b = markedBytes(17, 2);
    PatchTable t;
    t.append(d.write("a.wav", a), PatchR{"a.wav", 0, "first.wav", "LONG.FFL"});
    t.append(d.write("b.wav", b), PatchR{"b.wav", 2, "x.wav", "COMMON.FFL"});

    const std::string block = buildHandoffBlock(t, catalogue);
    EXPECT_EQ(block.size(), 8u + 264 + 300 + 264 + 17);
    std::int32_t count = -1;
    const auto members = parseBlock(block, count);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].field, padded(longDir + "\\first.wav"));
    EXPECT_EQ(members[0].data, a);
    EXPECT_EQ(members[1].field, padded("x.wav"));
    EXPECT_EQ(members[1].size, 17);
    EXPECT_EQ(members[1].data, b);
}

TEST(PatchHandoff, EmptyPatchIsMagicAndZero) {
    // A table with no members gives just the magic and a zero count, 8 bytes in all.
    EXPECT_EQ(buildHandoffBlock(PatchTable{}, {}), std::string("RFFL\0\0\0\0", 8));
}

TEST(PatchHandoff, DestinationPathMustFitItsField) {
    TempDir d;
    const std::string src = d.write("a.wav", markedBytes(10, 0));
    struct Case { std::size_t pathLength; bool fits; };
    // A 259-character path fits with one NUL after it. A path of 260 or more leaves no room for
    // that NUL and must be refused with a message containing "too long".
    for (const Case c : {Case{259, true}, Case{260, false}, Case{400, false}}) {
        const std::string name = std::string(c.pathLength - 4, 'n') + ".wav";
        PatchTable t;
        t.append(src, PatchR{"a.wav", 0, name, "COMMON.FFL"});
        if (c.fits) {
            std::int32_t count = 0;
            EXPECT_EQ(parseBlock(buildHandoffBlock(t, {}), count)[0].field, name + '\0') << c.pathLength;
        } else {
            try {
                buildHandoffBlock(t, {});
                ADD_FAILURE() << "path of " << c.pathLength << " characters accepted";
            } catch (const Refused& e) {
                EXPECT_NE(std::string(e.what()).find("too long"), std::string::npos) << e.what();
            }
        }
    }
}

TEST(PatchHandoff, UnreadableOrOversizedSourceStopsTheBlock) {
    TempDir d;
    const std::string good = d.write("good.wav", markedBytes(50, 0));
    const std::string readOnly = d.write("locked.wav", markedBytes(50, 1));
    files::setReadOnly(readOnly, true);
    const std::string huge = d.file("huge.wav");
    // Sized to 2^31 bytes, one more than the largest std::int32_t, which is the type parseBlock
    // reads sizes as, without writing any data.
    std::filesystem::resize_file(d.write("huge.wav", ""), std::uintmax_t(1) << 31);  // sparse

    struct Case { const char* what; std::string source; bool refused; };
    const Case cases[] = {
        {"missing source", d.file("gone.wav"), false},
        {"folder as source", d.mkdir("dir.wav"), false},
        {"read-only source", readOnly, false},
        {"source beyond 2 GB", huge, true},
    };
    // Root writes into a read-only file unless it keeps to the permission bits.
    AsOrdinaryUser user;
    if (!user.effective()) GTEST_SKIP() << "this process writes into any file (root that may not put its capabilities aside)";
    // Each table puts a good member first, so a bad second source must stop the whole block rather
    // than be passed over. Missing, folder and read-only sources raise IoError, and the oversized
    // one raises Refused.
    for (const Case& c : cases) {
        PatchTable t;
        t.append(good, PatchR{"good.wav", 0, "a.wav", "COMMON.FFL"});
        t.append(c.source, PatchR{"x.wav", 1, "b.wav", "COMMON.FFL"});
        if (c.refused)
            EXPECT_THROW(buildHandoffBlock(t, {}), Refused) << c.what;
        else
            EXPECT_THROW(buildHandoffBlock(t, {}), IoError) << c.what;
    }
}
