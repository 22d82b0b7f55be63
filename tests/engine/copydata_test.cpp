/*
 * Checks the framed message format used over copy-data: encodeFrame puts a header in front of a
 * block, and FrameReader reassembles it from pieces of any size, stopping at the announced length
 * and refusing blocks over its limit. It also checks how parseReply classifies a reply by its
 * first four bytes.
 */
#include "platform/copydata.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace yp::copydata;
using State = FrameReader::State;

TEST(CopyData, FrameArrivesWholeInAnyPieces) {
    const std::string block = std::string("RFFL\x01\0\0\0", 8) + std::string(300, '\xab');
    const std::string frame = encodeFrame(2, block);
    // The header carries dwData 2, then the block length 308 (8 + 300), which is 0x134, as
    // little-endian 32-bit numbers.
    ASSERT_EQ(frame.substr(0, 8), std::string("\x02\0\0\0\x34\x01\0\0", 8));
    // Piece sizes cover single bytes, sizes that split the header, exactly the header, and the
    // whole frame in one feed.
    for (std::size_t piece : {std::size_t(1), std::size_t(3), std::size_t(7), std::size_t(8), std::size_t(64), frame.size()}) {
        FrameReader r;
        for (std::size_t at = 0; at < frame.size(); at += piece) {
            EXPECT_EQ(r.state(), State::NeedMore) << piece;
            r.feed(std::string_view(frame).substr(at, piece));
        }
        EXPECT_EQ(r.state(), State::Complete) << piece;
        EXPECT_EQ(r.dwData(), 2u);
        EXPECT_EQ(r.data(), block) << piece;
    }
}

TEST(CopyData, ReaderStopsAtTheAnnouncedSizeAndRefusesTooMuch) {
    FrameReader r;
    // Bytes past the announced size are ignored, and further feeds after Complete change neither
    // state nor data.
    EXPECT_EQ(r.feed(encodeFrame(7, "") + "trailing"), State::Complete);
    EXPECT_EQ(r.data(), "");
    EXPECT_EQ(r.feed("more"), State::Complete);
    EXPECT_EQ(r.data(), "");

    FrameReader small(16);
    // Here the limit is 16 bytes, so a 17-byte block yields TooLarge and none of it is kept.
    EXPECT_EQ(small.feed(encodeFrame(2, std::string(17, 'x'))), State::TooLarge);
    EXPECT_TRUE(small.data().empty());
    // Announcing 4 GB reserves nothing: the block only grows as bytes come.
    FrameReader big;
    // With only three of the announced bytes present, the reader waits for more and holds just
    // those three.
    EXPECT_EQ(big.feed(std::string("\x02\0\0\0\xff\xff\xff\x7f", 8) + "abc"), State::NeedMore);
    EXPECT_EQ(big.data(), "abc");
}

TEST(CopyData, ReplyIsTakenWhenItsFirstFourBytesAreNonZero) {
    struct Case { std::string received; Reply reply; };
    const Case cases[] = {
        {"", Reply::Incomplete},
        {std::string("\x01\0\0", 3), Reply::Incomplete},
        {encodeReply(0), Reply::NotTaken},
        {encodeReply(1), Reply::Taken},
        {encodeReply(0x80000000u), Reply::Taken},
        {encodeReply(0) + "\x01", Reply::NotTaken},
    };
    for (const Case& c : cases) EXPECT_EQ(parseReply(c.received), c.reply) << testing::PrintToString(c.received);
}
