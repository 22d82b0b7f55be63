/*
 * Runs the command-line tool's `list` and `extract` commands on fast files that the test helpers
 * build in a temporary folder, and checks exit codes, stdout and stderr byte for byte. Sound fast
 * files come from `rfflLayout` or `rfflBytes`, whose layout gives each entry's data and name
 * positions for the expected offsets. COMMON.FFL files come from `commonBytes` and are chosen by
 * file name. The exit codes held here are 0 for success, 1 for no match, 3 for a refusal and 4 for
 * a read that fails.
 */
#include "platform/files.hpp"
#include "tests/support/clirun.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

using namespace yp;
using namespace yp::test;

namespace {

// Formats a value as eight zero-padded uppercase hex digits, the way the text listing shows
// offsets: 10 becomes "0000000A" and 84 becomes "00000054". The cast to unsigned makes a negative
// value print as its 32-bit two's-complement digits.
std::string hex8(std::int32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", unsigned(v));
    return buf;
}

// Two sounds: a stereo 16-bit one under a deep path and a mono 8-bit one whose name has a
// Latin-1 "é" (0xE9).
struct Fixture {
    // Members are initialised in declaration order, so `dir` and `layout` must stay above `ffl`,
    // which writes the layout's bytes into the folder.
    TempDir dir;
    // The data lengths given here count only the sample bytes; the listed length is the size of
    // the whole WAV, so the tests compare against `data.size()`.
    std::vector<FflEntry> entries{
        {"sound\\Env\\MyLevel\\drip.wav", wavBytes(WavSpec{.rate = 22050, .channels = 2, .bits = 16, .dataLength = 100, .fill = 'd'})},
        {"sound\\X\\b\xE9.wav", wavBytes(WavSpec{.rate = 8000, .channels = 1, .bits = 8, .dataLength = 10, .fill = 'b'})},
    };
    // Besides the bytes, the layout records where each entry's data and name start; the four bytes
    // just before each name hold that entry's length, which is the "lengthpos" below and what the
    // last test overwrites.
    RfflLayout layout = rfflLayout(entries);
    std::string ffl = dir.write("a.ffl", layout.bytes);
};

} // namespace

TEST(CliFastFile, ListPrintsEverySoundAsTextAndJson) {
    Fixture f;
    const auto& L = f.layout;
    // The lengths are kept as strings because the text listing prints them in decimal, unlike the
    // hex offsets.
    const std::string len0 = std::to_string(f.entries[0].data.size()), len1 = std::to_string(f.entries[1].data.size());

    // Each line has nine tab-separated columns: index, name, hex offset, length, path without the
    // name, PCM flag, rate, channel count with its word, and bits. The stored Latin-1 0xE9 comes
    // out as UTF-8 C3 A9.
    const CliRun text = runCli({"list", f.ffl});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.out, "0\tdrip.wav\t" + hex8(L.dataPos[0]) + "\t" + len0 + "\tsound\\Env\\MyLevel\tYES\t22050 Hz\t2 Stereo\t16 bit\n"
                        "1\tb\xC3\xA9.wav\t" + hex8(L.dataPos[1]) + "\t" + len1 + "\tsound\\X\tYES\t8000 Hz\t1 Mono\t8 bit\n");
    EXPECT_EQ(text.err, "");

    const CliRun json = runCli({"list", "--json", f.ffl});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    // Numbers and booleans a script can use: 100 data bytes of 16-bit stereo at 22,050 Hz are 25
    // frames; 10 bytes of 8-bit mono at 8,000 Hz are 10.
    const auto sound = [](int index, const char* name, std::int32_t offset, std::size_t length, std::int32_t lengthpos,
                          const char* path, int rate, int channels, int bits, double duration) {
        // Builds the expected object for one sound; "pcm" is always true here because both fixture
        // sounds are PCM WAVs.
        return nlohmann::json{{"index", index},       {"name", name},         {"offset", offset},
                              {"length", length}, {"lengthpos", lengthpos}, {"path", path},
                              {"pcm", true},          {"rate", rate},         {"channels", channels},
                              {"bits", bits},         {"duration", duration}};
    };
    // nlohmann::json objects compare equal whatever their key order, so this checks only values
    // and types; the string searches below check the order.
    EXPECT_EQ(nlohmann::json::parse(json.out),
              nlohmann::json::array({sound(0, "drip.wav", L.dataPos[0], f.entries[0].data.size(), L.namePos[0] - 4, "sound\\Env\\MyLevel",
                                           22050, 2, 16, 25.0 / 22050),
                                     sound(1, "b\xC3\xA9.wav", L.dataPos[1], f.entries[1].data.size(), L.namePos[1] - 4, "sound\\X", 8000,
                                           1, 8, 10.0 / 8000)}))
        << json.out;
    // The keys in the order the text columns have them.
    EXPECT_LT(json.out.find("\"index\""), json.out.find("\"name\""));
    // `find` returns npos for a missing key, which would fail these comparisons, so the keys are
    // also shown to be present.
    EXPECT_LT(json.out.find("\"lengthpos\""), json.out.find("\"path\""));
    EXPECT_LT(json.out.find("\"pcm\""), json.out.find("\"bits\""));
}

// Each damaged or foreign file is listed both as text and as JSON, and both must give the same
// exit code and stderr message.
TEST(CliFastFile, RefusalsAndReadErrors) {
    TempDir d;
    const auto two = std::vector<FflEntry>{{"sound\\A\\one.wav", wavBytes(8000, 1, 8, 4)}, {"sound\\A\\two.wav", wavBytes(8000, 1, 8, 4)}};
    // `kind` is the type byte of the fast file: 'g' is refused as graphics and the upper-case 'S'
    // as unknown. A count of 3 over two entries makes the reader run out of bytes at the third.
    RfflOptions graphics, upperS, threeCounted;
    graphics.kind = 'g';
    upperS.kind = 'S';
    threeCounted.count = 3;
    // `lines` is the number of text lines expected on stdout: none for a refusal, and the two
    // sounds read before the failure for the truncated file.
    struct Case { const char* what; std::string bytes; int exit; std::size_t lines; std::string err; };
    const std::vector<Case> cases = {
        {"graphics", rfflBytes(two, graphics), 3, 0, "FFL SELECTED IS A GRAPHICS FFL!!!\n"},
        {"unknown kind", rfflBytes(two, upperS), 3, 0, "Unknown FFL Type\n"},
        {"not a fast file", "RIFX and more bytes than thirty of them....", 3, 0, "Not A Fast File - Incorrect Format\n"},
        {"ends before the third entry", rfflBytes(two, threeCounted), 4, 2, "Read beyond end of file"},
    };
    // The empty format string stands for the default text output, so `*format` is false for it and
    // no flag is added.
    for (const auto& c : cases) {
        for (const char* format : {"", "--json"}) {
            // Every case rewrites the same x.ffl, so each run sees only that case's bytes.
            std::vector<std::string> args = {"list", d.write("x.ffl", c.bytes)};
            if (*format) args.push_back(format);
            const CliRun r = runCli(args);
            EXPECT_EQ(r.exitCode, c.exit) << c.what << format;
            EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << format << ": " << r.err;
            // With exit 4 the JSON must still hold the sounds read before the failure, shown by
            // "two.wav", the second entry.
            if (*format) {
                if (c.exit == 4) {
                    EXPECT_NE(r.out.find("\"two.wav\""), std::string::npos) << c.what;
                }
            } else {
                EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), std::ptrdiff_t(c.lines)) << c.what;
            }
        }
    }
    // A file that does not exist is a read error (4), and the system's message reaches stderr.
    const CliRun missing = runCli({"list", d.file("none.ffl")});
    EXPECT_EQ(missing.exitCode, 4);
    EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos) << missing.err;
}

// A name or path may hold any byte. In text output each sound stays one line of nine columns:
// control bytes and '%' are written as '%' and two hex digits of the byte.
TEST(CliFastFile, ListTextKeepsOneLinePerSoundWhateverTheNames) {
    // `name` is the byte string stored in the archive; `shown` is how the name column must print
    // it.
    struct Case { std::string name; std::string shown; };
    // 0x9B, the C1 CSI byte in Latin-1, is escaped like the C0 controls and DEL, while 0xE9 is a
    // printable letter and is converted to UTF-8 instead.
    const std::vector<Case> cases = {
        {"tab\there.wav", "tab%09here.wav"},
        {"two\nlines.wav", "two%0Alines.wav"},
        {"cr\rx.wav", "cr%0Dx.wav"},
        {"50%.wav", "50%25.wav"},
        {"esc\x1B[31m.wav", "esc%1B[31m.wav"},
        {"csi\x9B.wav", "csi%9B.wav"},
        {"del\x7F.wav", "del%7F.wav"},
        {"caf\xE9.wav", "caf\xC3\xA9.wav"},
    };
    TempDir d;
    const std::string w = wavBytes(8000, 1, 8, 4);
    std::vector<CommonRecord> records;
    for (const Case& c : cases) records.push_back({c.name, w});
    // The name COMMON.FFL makes the tool read these records with the COMMON.FFL walker, not as a
    // sound fast file.
    const CliRun common = runCli({"list", d.write("COMMON.FFL", commonBytes(records))});
    ASSERT_EQ(common.exitCode, 0) << common.err;
    std::vector<std::string> lines;
    // Splits on '\n' only; text after the last newline is dropped, so a missing newline shows up
    // as a wrong line count below.
    for (std::size_t from = 0, nl; (nl = common.out.find('\n', from)) != std::string::npos; from = nl + 1)
        lines.push_back(common.out.substr(from, nl - from));
    ASSERT_EQ(lines.size(), cases.size()) << common.out;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Eight tabs mean nine columns, so an escaped tab in a name cannot add a column.
        EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), '\t'), 8) << lines[i];
        // The indices 0 to 7 are one digit, so the first tab sits at position 1 and searching from
        // 2 finds the tab after the name: "3\t50%25.wav\t" is taken from "3\t50%25.wav\t...".
        EXPECT_EQ(lines[i].substr(0, lines[i].find('\t', 2) + 1), std::to_string(i) + "\t" + cases[i].shown + "\t");
    }

    // The same for the internal path of a sound fast file; its "\" separators stay.
    const CliRun rffl = runCli({"list", d.write("a.ffl", rfflBytes({{"sound\\Env\\A\tB%\\x.wav", w}}))});
    ASSERT_EQ(rffl.exitCode, 0) << rffl.err;
    // The tab inside the path is escaped to %09 and '%' to %25, while the backslashes between
    // folders are printed as they are.
    EXPECT_NE(rffl.out.find("\tsound\\Env\\A%09B%25\t"), std::string::npos) << rffl.out;
    EXPECT_EQ(std::count(rffl.out.begin(), rffl.out.end(), '\n'), 1);
    // JSON has escapes of its own and keeps the bytes as they are.
    const CliRun json = runCli({"list", "--json", d.file("a.ffl")});
    // The JSON string decodes back to a real tab and '%', not to the escaped form used in text.
    EXPECT_EQ(nlohmann::json::parse(json.out).at(0).at("path"), "sound\\Env\\A\tB%") << json.out;
}

// COMMON.FFL is recognised by name alone, in any case, and read with its own walker.
TEST(CliFastFile, CommonFflInAnyCaseIsWalked) {
    TempDir d;
    // The test layout for these two records puts the first data at offset 10 and the second at 10
    // + 64 + 2 + 8 = 84, which is "00000054".
    const std::string w = wavBytes(11025, 1, 16, 20);
    const std::string bytes = commonBytes({{"one.wav", w}, {"two.wav", w}});
    // The file name alone selects the COMMON.FFL reader, so the same bytes must list identically
    // under all three spellings.
    for (const char* name : {"COMMON.FFL", "common.ffl", "Common.Ffl"}) {
        const CliRun r = runCli({"list", d.write(name, bytes)});
        EXPECT_EQ(r.exitCode, 0) << name << r.err;
        // The path column is empty because COMMON.FFL names carry no folder.
        EXPECT_EQ(r.out, "0\tone.wav\t" + hex8(10) + "\t64\t\tYES\t11025 Hz\t1 Mono\t16 bit\n"
                         "1\ttwo.wav\t" + hex8(10 + 64 + 2 + 8) + "\t64\t\tYES\t11025 Hz\t1 Mono\t16 bit\n") << name;
        // Extracting by name from each spelling must give the stored WAV back unchanged.
        const CliRun e = runCli({"extract", d.file(name), "two.wav", "-o", d.file("two.wav")});
        EXPECT_EQ(e.exitCode, 0) << e.err;
        EXPECT_EQ(d.read("two.wav"), w);
    }
}

TEST(CliFastFile, ExtractWritesTheSoundsBytesExactly) {
    Fixture f;
    // A number is taken as an index, so "1" picks the second entry.
    const CliRun byIndex = runCli({"extract", f.ffl, "1", "-o", f.dir.file("one.wav")});
    EXPECT_EQ(byIndex.exitCode, 0) << byIndex.err;
    EXPECT_EQ(f.dir.read("one.wav"), f.entries[1].data);

    const std::string work = f.dir.mkdir("work");
    // Without -o the sound is written into the working directory passed to `runCli`, under its own
    // name.
    const CliRun byName = runCli({"extract", f.ffl, "drip.wav"}, work);
    EXPECT_EQ(byName.exitCode, 0) << byName.err;
    EXPECT_EQ(f.dir.read("work/drip.wav"), f.entries[0].data);

    const CliRun all = runCli({"extract", f.ffl, "--all", f.dir.file("all")});
    EXPECT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(f.dir.read("all/drip.wav"), f.entries[0].data);
    // The Latin-1 name becomes a UTF-8 file name on disk.
    EXPECT_EQ(f.dir.read("all/b\xC3\xA9.wav"), f.entries[1].data);

    // Index 2 is one past the last entry; both misses are refusals (3) and must leave no output
    // file behind.
    for (const char* missing : {"2", "nothere.wav"}) {
        const CliRun r = runCli({"extract", f.ffl, missing, "-o", f.dir.file("x.wav")});
        EXPECT_EQ(r.exitCode, 3) << missing;
        EXPECT_FALSE(files::exists(f.dir.file("x.wav"))) << missing;
    }
}

// Names inside the archive never choose a place outside the folder; a repeated name does not
// overwrite the sound written before it.
TEST(CliFastFile, ExtractAllKeepsEverySoundInsideTheFolder) {
    TempDir d;
    const std::string w1 = wavBytes(8000, 1, 8, 3), w2 = wavBytes(8000, 1, 8, 5), w3 = wavBytes(8000, 1, 8, 7);
    struct Case { const char* what; std::string file; std::string bytes; std::vector<std::pair<std::string, std::string>> written; };
    // Each case mixes names that would leave the folder, or are not file names at all, with one
    // plain name that must still be written.
    const std::vector<Case> cases = {
        {"RFFL name climbing out", "a.ffl",
         rfflBytes({{"sound\\../../evil.wav", w1}, {"sound\\A\\ok.wav", w2}}), {{"ok.wav", w2}}},
        {"COMMON.FFL names with slashes and dots", "COMMON.FFL",
         commonBytes({{"../evil.wav", w1}, {"..", w2}, {"ok.wav", w3}, {"/tmp/evil.wav", w1}}), {{"ok.wav", w3}}},
    };
    for (const auto& c : cases) {
        TempDir root;
        const std::string ffl = root.write(c.file, c.bytes);
        // The output folder is two levels deep so that a "../" escape would land in a folder the
        // checks below can see.
        const std::string out = root.mkdir("deep/out");
        const CliRun r = runCli({"extract", ffl, "--all", out});
        // One refused name makes the whole run exit 3, even though the plain names were written.
        EXPECT_EQ(r.exitCode, 3) << c.what;
        EXPECT_NE(r.err.find("not a plain file name"), std::string::npos) << c.what << r.err;
        // The written sounds and the pack's manifest, nothing else.
        EXPECT_EQ(files::listDir(out).size(), c.written.size() + 1) << c.what;
        EXPECT_TRUE(files::isRegularFile(out + "/pack.json")) << c.what;
        for (const auto& [name, bytes] : c.written) EXPECT_EQ(root.read("deep/out/" + name), bytes) << c.what;
        // Nothing may appear beside "out" in "deep", and nothing may reach the temp root.
        EXPECT_EQ(files::listDir(root.path() + "/deep"), std::vector<std::string>{"out"}) << c.what;
        EXPECT_FALSE(files::exists(root.file("evil.wav"))) << c.what;
    }

    // Three sounds with the same base name in different paths must all be kept.
    const std::string dup = d.write("dup.ffl", rfflBytes({{"sound\\A\\drip.wav", w1}, {"sound\\B\\drip.wav", w2}, {"sound\\C\\drip.wav", w3}}));
    const CliRun r = runCli({"extract", dup, "--all", d.file("dup")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Later duplicates get "-1", "-2" before the extension, in entry order, so the first one keeps
    // the plain name.
    EXPECT_EQ(d.read("dup/drip.wav"), w1);
    EXPECT_EQ(d.read("dup/drip-1.wav"), w2);
    EXPECT_EQ(d.read("dup/drip-2.wav"), w3);
}

TEST(CliFastFile, ExtractRefusesALengthTheFileCannotHold) {
    TempDir d;
    const auto layout = rfflLayout({{"sound\\A\\a.wav", wavBytes(8000, 1, 8, 4)}});
    // A negative length is a damaged fast file; one past its end, a read that cannot be made.
    const struct { std::int32_t bad; int exit; } cases[] = {{-5, 3}, {0x7FFFFFFF, 4}};
    for (const auto& [bad, exit] : cases) {
        std::string bytes = layout.bytes;
        // Overwrites the little-endian length field that sits four bytes before the entry's name.
        writeLE32(reinterpret_cast<unsigned char*>(bytes.data()) + layout.namePos[0] - 4, bad);
        const CliRun r = runCli({"extract", d.write("bad.ffl", bytes), "0", "-o", d.file("a.wav")});
        EXPECT_EQ(r.exitCode, exit) << bad;
        EXPECT_FALSE(r.err.empty()) << bad;
        // Neither failure may leave a partial WAV at the output path.
        EXPECT_FALSE(files::exists(d.file("a.wav"))) << bad;
    }
}
