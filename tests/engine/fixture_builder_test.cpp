// The fixture builder every test, the demo game and the benchmarks' inputs come from: its WAV
// bytes against headers worked out by hand, and the streaming fast-file writer (large inputs)
// against the in-memory one.
#include "platform/files.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

using namespace yp;
using namespace yp::test;

TEST(FixtureBuilder, WavBytesAreTheHeadersWorkedOutByHand) {
    struct Case {
        const char* what;
        std::string built;
        std::string expected;
    };
    const std::vector<Case> cases = {
        // 22050 = 0x5622; byte rate 22050 * 4 = 88200 = 0x015888; block 2 channels * 2 bytes.
        {"stereo 16-bit, 4 NUL samples", wavBytes(22050, 2, 16, 4),
         std::string("RIFF\x28\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0\x22\x56\0\0\x88\x58\x01\0\x04\0\x10\0data\x04\0\0\0\0\0\0\0",
                     48)},
        // 8000 = 0x1F40, one byte a frame.
        {"mono 8-bit holding the samples given", wavWithSamples({.rate = 8000, .channels = 1, .bits = 8}, "abc"),
         std::string("RIFF\x27\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\x03\0\0\0abc", 47)},
        {"the header alone", wavHeader({.rate = 8000, .channels = 1, .bits = 8, .dataLength = 0x01020304}),
         std::string("RIFF\x28\x03\x02\x01WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\x04\x03\x02\x01", 44)},
        {"little-endian fields", le16(0xBEEF) + le32(0x12345678), "\xEF\xBE\x78\x56\x34\x12"},
        // Byte i is (7 * i + seed) mod 256 after "RIFF": 31, 38, 45, 52 for seed 3.
        {"marked bytes", markedBytes(8, 3), "RIFF\x1F&-4"},
        {"marked bytes shorter than RIFF", markedBytes(2, 3), "RI"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.built, c.expected) << c.what;
}

TEST(FixtureBuilder, StreamedFastFileIsTheOneBuiltInMemory) {
    struct Case {
        const char* what;
        WavSpec format;
    };
    const std::vector<Case> cases = {
        {"mono 8-bit silence (the default)", {.channels = 1, .bits = 8}},
        {"stereo 16-bit filled", {.rate = 44100, .channels = 2, .bits = 16, .fill = 'q'}},
    };
    const std::vector<std::string> names = {"sound\\Env\\a.wav", "sound\\Env\\Level1\\bb.wav", "sound\\c.wav"};
    const std::vector<std::int32_t> lengths = {44, 45, 3 << 20};  // the last one spans several pieces
    for (const auto& c : cases) {
        TempDir d;
        const std::string path = d.file("streamed.ffl");
        if (c.format.fill == '\0') writeRfflFile(path, names, lengths);
        else writeRfflFile(path, names, lengths, c.format);

        std::vector<FflEntry> entries;
        for (std::size_t i = 0; i < names.size(); ++i) {
            WavSpec w = c.format;
            w.dataLength = std::uint32_t(lengths[i] - 44);
            entries.push_back({names[i], wavBytes(w)});
        }
        EXPECT_TRUE(files::readWholeFile(path) == rfflBytes(entries)) << c.what;
    }
}
