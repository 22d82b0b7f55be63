/*
 * Tests extract::readSound and extract::extractSound on fast files built in a temporary folder.
 * Each record's bytes come back unchanged, whether read into memory or written to a file. Offsets
 * and lengths outside the file are refused: FormatError for values no file could hold, IoError for
 * ranges that run past the end. A refused extract must leave an existing output as it was, create
 * no new one and leave no temporary file.
 */
#include "sound/extract.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

using namespace yp;
using namespace yp::test;

TEST(Extract, CopiesExactlyTheSoundsBytes) {
    TempDir d;
    WavSpec a{.rate = 8000, .channels = 1, .bits = 8, .dataLength = 300, .fill = 'a'};
    // 3 << 20 is 3,145,728 data bytes, far larger than the 300-byte sounds on either side of it.
    WavSpec b{.rate = 44100, .channels = 2, .bits = 16, .dataLength = 3 << 20, .fill = 'b'};
    const std::vector<FflEntry> entries = {{"sound\\A\\a.wav", wavBytes(a)}, {"sound\\A\\b.wav", wavBytes(b)},
                                           {"sound\\A\\c.wav", wavBytes(a)}};
    // rfflLayout returns each entry's data position with the bytes, so the offsets read here come
    // from the builder rather than being worked out in the test.
    const auto layout = rfflLayout(entries);
    const std::string ffl = d.write("x.ffl", layout.bytes);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto len = std::int64_t(entries[i].data.size());
        EXPECT_EQ(extract::readSound(ffl, layout.dataPos[i], len), entries[i].data) << i;
        const std::string out = d.file("out" + std::to_string(i) + ".wav");
        extract::extractSound(ffl, layout.dataPos[i], len, out);
        EXPECT_EQ(d.read("out" + std::to_string(i) + ".wav"), entries[i].data) << i;
    }
    // A zero-length read at offset 5, inside the file, returns the empty string rather than
    // throwing.
    EXPECT_EQ(extract::readSound(ffl, 5, 0), "");
}

TEST(Extract, RefusesRangesOutsideTheFileWithoutWriting) {
    TempDir d;
    const std::string ffl = d.write("x.ffl", rfflBytes({{"sound\\A\\a.wav", wavBytes(8000, 1, 8, 50)}}));
    const std::int64_t size = std::int64_t(d.read("x.ffl").size());
    // A field that no file could hold is the file's fault (FormatError); a range that runs past
    // this file's end is the read beyond its end.
    struct Case { const char* what; std::int64_t offset, length; const char* message; bool damaged; };
    // -2147483648 is the most negative 32-bit value. The offset size + 1 is refused even with
    // length 0, so an empty read is accepted only when it starts inside the file.
    const std::vector<Case> cases = {
        {"negative length", 0, -1, "Invalid sound length -1", true},
        {"most negative length", 0, -2147483648LL, "Invalid sound length -2147483648", true},
        {"negative offset", -4, 10, "Invalid sound offset -4", true},
        {"one byte past the end", 1, size, kReadBeyondEnd, false},
        {"huge length", 0, 0x7FFFFFFF, kReadBeyondEnd, false},
        {"offset past the end", size + 1, 0, kReadBeyondEnd, false},
    };
    // Every refused extract onto this existing file must leave its content "previous".
    const std::string out = d.write("keep.wav", "previous");
    for (const auto& c : cases) {
        try {
            extract::readSound(ffl, c.offset, c.length);
            ADD_FAILURE() << c.what << ": read accepted";
        } catch (const FormatError& e) {
            EXPECT_TRUE(c.damaged) << c.what;
            // FormatError's what() carries the operation and path in parentheses after the
            // message. The IoError branch compares only the message field, which has no such
            // suffix.
            EXPECT_EQ(e.what(), std::string(c.message) + " (read " + ffl + ")") << c.what;
        } catch (const IoError& e) {
            EXPECT_FALSE(c.damaged) << c.what;
            EXPECT_EQ(e.message, c.message) << c.what;
        }
        // Error is caught here, so either kind passes. Both an existing target and a path not yet
        // present are tried.
        EXPECT_THROW(extract::extractSound(ffl, c.offset, c.length, out), Error) << c.what;
        EXPECT_THROW(extract::extractSound(ffl, c.offset, c.length, d.file("new.wav")), Error) << c.what;
        EXPECT_EQ(d.read("keep.wav"), "previous") << c.what;
        EXPECT_FALSE(files::exists(d.file("new.wav"))) << c.what;
    }
    EXPECT_EQ(files::listDir(d.path()).size(), 2u); // no temporary file left behind
}
