/*
 * Tests rffl::readFastFile, which opens a sound fast file and fills a FastFileListing with the
 * magic it read, any refusal, whether the header was accepted, the entry count, one WavRec per
 * entry and any error. Test files come from the support builder: rfflBytes gives only the bytes,
 * and rfflLayout also gives where each name and each sound's data lands, so expected positions
 * come from the builder rather than hand-counted numbers. The cases cover well-formed files, the
 * text searches that decide what a record holds, refusals by magic and kind byte, cut or corrupted
 * files that keep the records read before the failure, the progress callbacks, and a randomized
 * comparison against naiveReadFastFile.
 */
#include "fastfile/rffl.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/naive_rffl.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

#include <random>

using namespace yp;
using namespace yp::test;
using rffl::Refusal;

namespace {

// Every test sound uses the same wavBytes arguments, so entries differ only in how many data bytes
// they carry.
std::string wav(std::uint32_t dataLength = 16) { return wavBytes(22050, 1, 16, dataLength); }

std::vector<FflEntry> entriesNamed(const std::vector<std::string>& names) {
    std::vector<FflEntry> out;
    // Data lengths grow by 7 per entry (10, 17, 24, ...), so a record paired with the wrong entry
    // shows up as a wrong length.
    for (std::size_t i = 0; i < names.size(); ++i) out.push_back({names[i], wav(std::uint32_t(10 + 7 * i))});
    return out;
}

// Each of these helpers changes a single RfflOptions field and leaves the builder's defaults for
// the rest, so a case differs from a good file in exactly one respect.
RfflOptions withMagic(std::string magic) {
    RfflOptions o;
    o.magic = std::move(magic);
    return o;
}
RfflOptions withKind(char kind) {
    RfflOptions o;
    o.kind = kind;
    return o;
}
RfflOptions withCount(std::int32_t count) {
    RfflOptions o;
    o.count = count;
    return o;
}

// Compares every field the reader fills, so the naive and buffered readers must agree on partial
// results as well as on successes; errors are compared by message only.
void expectSameListing(const rffl::FastFileListing& got, const rffl::FastFileListing& want, const std::string& what) {
    EXPECT_EQ(got.fileId, want.fileId) << what;
    EXPECT_EQ(got.refusal, want.refusal) << what;
    EXPECT_EQ(got.accepted, want.accepted) << what;
    EXPECT_EQ(got.count, want.count) << what;
    EXPECT_EQ(got.recs, want.recs) << what;
    // This is an ASSERT, so on a mismatch the helper returns before the want.error dereference
    // below, which would otherwise be unsafe when want has no error.
    ASSERT_EQ(got.error.has_value(), want.error.has_value()) << what;
    if (got.error) {
        EXPECT_EQ(got.error->message, want.error->message) << what;
    }
}

} // namespace

// Well-formed files: each record must hold exactly its own entry's name, path, length, the
// position of its length field and the position of its data.
TEST(RfflReader, ListsWellFormedFiles) {
    struct Want { std::string name, path; };
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::vector<Want> want;
    };
    const std::string name31 = nameOfLength(31);
    std::vector<std::string> many;
    std::vector<Want> manyWant;
    // Spreads 300 entries over seven folders by i % 7; for i = 9 the entry is
    // "sound\Env\Lvl2\n9.wav", expected as name "n9.wav" and path "sound\Env\Lvl2".
    for (int i = 0; i < 300; ++i) {
        std::string n = "n";
        n += std::to_string(i) + ".wav";
        many.push_back("sound\\Env\\Lvl" + std::to_string(i % 7) + "\\" + n);
        manyWant.push_back({n, "sound\\Env\\Lvl" + std::to_string(i % 7)});
    }
    const std::vector<Case> cases = {
        {"internal name with a path", {"sound\\Env\\MyLevel\\drip.wav"}, {{"drip.wav", "sound\\Env\\MyLevel"}}},
        {"long path then a shorter one",
         {"sound\\Env\\AVeryLongFolderName\\Deeper\\Still\\a.wav", "sound\\X\\b.wav"},
         {{"a.wav", "sound\\Env\\AVeryLongFolderName\\Deeper\\Still"}, {"b.wav", "sound\\X"}}},
        {"31-character name", {"sound\\Env\\" + name31}, {{name31, "sound\\Env"}}},
        {"name with no folder is taken whole", {"sound.wav", "sound\\B\\c.wav"},
         {{"sound.wav", ""}, {"c.wav", "sound\\B"}}},
        {"300 entries", many, manyWant},
        {"no entries: the header alone, as an empty document is saved", {}, {}},
    };
    for (const auto& c : cases) {
        TempDir d;
        // The layout is built once and written to disk; entriesNamed is deterministic, so
        // rebuilding the entries below yields the same data lengths.
        const auto layout = rfflLayout(entriesNamed(c.names));
        const auto listing = rffl::readFastFile(d.write("a.ffl", layout.bytes));
        // Stops this case before reading records, printing the error text, or "refused" when the
        // file was refused without an error.
        ASSERT_TRUE(listing.ok()) << c.what << ": " << (listing.error ? listing.error->what() : "refused");
        EXPECT_EQ(listing.fileId, "RFFL");
        EXPECT_EQ(listing.count, std::int32_t(c.names.size())) << c.what;
        ASSERT_EQ(listing.recs.size(), c.want.size()) << c.what;
        const auto entries = entriesNamed(c.names);
        for (std::size_t i = 0; i < c.want.size(); ++i) {
            const WavRec& r = listing.recs[i];
            EXPECT_EQ(r.name, c.want[i].name) << c.what << " #" << i;
            EXPECT_EQ(r.path, c.want[i].path) << c.what << " #" << i;
            // The 32-bit length field sits directly before the name in the table the builder
            // writes, so its position is the name's position minus 4.
            EXPECT_EQ(r.lengthpos, layout.namePos[i] - 4) << c.what << " #" << i;
            EXPECT_EQ(r.length, std::int32_t(entries[i].data.size())) << c.what << " #" << i;
            EXPECT_EQ(r.offset, layout.dataPos[i]) << c.what << " #" << i;
        }
    }
}

TEST(RfflReader, OffsetsOfAContiguousFileFollowOneAnother) {
    TempDir d;
    const auto entries = entriesNamed({"sound\\A\\one.wav", "sound\\A\\two.wav", "sound\\B\\three.wav"});
    const auto layout = rfflLayout(entries);
    const auto listing = rffl::readFastFile(d.write("a.ffl", layout.bytes));
    ASSERT_TRUE(listing.ok());
    ASSERT_EQ(listing.recs.size(), 3u);
    // The builder stores whole WAV blobs back to back, so the first sound starts at dataStart and
    // each later one starts where the previous one's length ends.
    EXPECT_EQ(listing.recs[0].offset, layout.dataStart);
    for (std::size_t i = 1; i < 3; ++i)
        EXPECT_EQ(listing.recs[i].offset, listing.recs[i - 1].offset + listing.recs[i - 1].length);
}

// The searches, not the table, decide what is read: these results look odd but are the ones
// every later operation relies on.
TEST(RfflReader, SearchesDecideWhatIsFound) {
    TempDir d;
    {
        // A "." in a folder name ends the name early; the next entry is still found.
        const auto layout = rfflLayout(entriesNamed({"sound\\Env.Old\\Sub\\drip.wav", "sound\\B\\c.wav"}));
        // For "sound\Env.Old\Sub\drip.wav" the reader stops at the first ".", so the name becomes
        // the folder "Env.Old" and the path everything before it, "sound"; the data offset is
        // still right and the second entry is read normally.
        const auto l = rffl::readFastFile(d.write("dot.ffl", layout.bytes));
        ASSERT_TRUE(l.ok());
        ASSERT_EQ(l.recs.size(), 2u);
        EXPECT_EQ(l.recs[0].name, "Env.Old");
        EXPECT_EQ(l.recs[0].path, "sound");
        EXPECT_EQ(l.recs[0].offset, layout.dataPos[0]);
        EXPECT_EQ(l.recs[1].name, "c.wav");
        EXPECT_EQ(l.recs[1].offset, layout.dataPos[1]);
    }
    {
        // "RIFF" inside the table is taken for the first sound's data.
        const auto layout = rfflLayout(entriesNamed({"sound\\RIFF\\a.wav"}));
        const auto l = rffl::readFastFile(d.write("riff.ffl", layout.bytes));
        ASSERT_EQ(l.recs.size(), 1u);
        // The name is "sound\RIFF\a.wav", and "sound\" is 6 characters, so the "RIFF" inside the
        // name, at namePos[0] + 6, is what the data search finds.
        EXPECT_EQ(l.recs[0].offset, layout.namePos[0] + 6);
    }
}

TEST(RfflReader, RefusesOtherFilesByMagicAndKindByte) {
    // fileId is what the reader saw in the magic field; with the NUL-cut magic only "RF" is
    // reported, so fileId stops at the first NUL.
    struct Case { const char* what; RfflOptions opt; Refusal want; std::string fileId; };
    const std::vector<Case> cases = {
        {"wrong magic", withMagic("RIFF"), Refusal::NotFastFile, "RIFF"},
        {"magic cut by a NUL", withMagic(std::string("RF\0L", 4)), Refusal::NotFastFile, "RF"},
        {"lower-case magic", withMagic("rffl"), Refusal::NotFastFile, "rffl"},
        {"graphics", withKind('g'), Refusal::GraphicsFastFile, "RFFL"},
        {"upper-case S", withKind('S'), Refusal::UnknownKind, "RFFL"},
        {"upper-case G", withKind('G'), Refusal::UnknownKind, "RFFL"},
        {"NUL kind", withKind('\0'), Refusal::UnknownKind, "RFFL"},
    };
    for (const auto& c : cases) {
        TempDir d;
        const auto l = rffl::readFastFile(d.write("x.ffl", rfflBytes(entriesNamed({"sound\\A\\b.wav"}), c.opt)));
        // A refusal is not an error: error stays empty, accepted stays false and no records are
        // read.
        EXPECT_EQ(l.refusal, c.want) << c.what;
        EXPECT_EQ(l.fileId, c.fileId) << c.what;
        EXPECT_FALSE(l.error) << c.what;
        EXPECT_FALSE(l.accepted) << c.what;
        EXPECT_TRUE(l.recs.empty()) << c.what;
    }
    // The refusal texts are compared exactly, capitals and exclamation marks included.
    EXPECT_STREQ(rffl::refusalMessage(Refusal::NotFastFile), "Not A Fast File - Incorrect Format");
    EXPECT_STREQ(rffl::refusalMessage(Refusal::GraphicsFastFile), "FFL SELECTED IS A GRAPHICS FFL!!!");
    EXPECT_STREQ(rffl::refusalMessage(Refusal::UnknownKind), "Unknown FFL Type");
}

// Bad files stop with "Read beyond end of file" and keep the entries read before.
TEST(RfflReader, FailuresKeepTheEntriesReadSoFar) {
    const auto two = entriesNamed({"sound\\A\\one.wav", "sound\\A\\two.wav"});
    const std::string good = rfflBytes(two);
    const auto layout = rfflLayout(two);
    std::string negLength = good;
    // Overwrites the first entry's length field, 4 bytes before its name, with -100000.
    writeLE32(reinterpret_cast<unsigned char*>(negLength.data()) + layout.namePos[0] - 4, -100000);
    std::string noRiff = good;
    // Turns the second sound's "RIFF" into "RIFX" so the data search for it finds nothing.
    noRiff.replace(std::size_t(layout.dataPos[1]), 4, "RIFX");

    // recs is how many records survive the failure; accepted and count show whether the header was
    // got through before the read went past the end.
    struct Case { const char* what; std::string bytes; std::size_t recs; bool accepted; std::int32_t count; };
    const std::vector<Case> cases = {
        {"count above the entries", rfflBytes(two, withCount(5)), 2, true, 5},
        {"count far above what the file could hold", rfflBytes(two, withCount(0x7FFFFFFF)), 2, true, 0x7FFFFFFF},
        {"end inside the first name", good.substr(0, std::size_t(layout.namePos[0] + 6)), 0, true, 2},
        {"end inside the second sound's RIFF", good.substr(0, std::size_t(layout.dataPos[1] + 2)), 1, true, 2},
        {"no RIFF for the second sound", noRiff, 1, true, 2},
        {"negative length sends the next data search before the file", negLength, 1, true, 2},
        {"too short for the kind byte", good.substr(0, 20), 0, false, 0},
        {"too short for the magic", "RFF", 0, false, 0},
    };
    for (const auto& c : cases) {
        TempDir d;
        const auto l = rffl::readFastFile(d.write("x.ffl", c.bytes));
        ASSERT_TRUE(l.error) << c.what;
        EXPECT_EQ(l.error->message, kReadBeyondEnd) << c.what;
        EXPECT_EQ(l.refusal, Refusal::None) << c.what;
        EXPECT_EQ(l.accepted, c.accepted) << c.what;
        EXPECT_EQ(l.count, c.count) << c.what;
        ASSERT_EQ(l.recs.size(), c.recs) << c.what;
        // Records kept before the failure still hold the offsets of a good file.
        for (std::size_t i = 0; i < c.recs; ++i) EXPECT_EQ(l.recs[i].offset, layout.dataPos[i]) << c.what;
    }

    TempDir d;
    // An open failure is reported with operation "open", and fileId stays empty because no magic
    // was read.
    const auto missing = rffl::readFastFile(d.file("none.ffl"));
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->operation, "open");
    EXPECT_FALSE(missing.fileId);

    // Zero, -1 and INT32_MIN all read no entries and count as a clean success, even though the
    // file holds two.
    for (std::int32_t count : {0, -1, std::int32_t(0x80000000)}) {
        const auto l = rffl::readFastFile(d.write("c.ffl", rfflBytes(two, withCount(count))));
        EXPECT_TRUE(l.ok()) << count;
        EXPECT_TRUE(l.accepted) << count;
        EXPECT_TRUE(l.recs.empty()) << count;
    }
}

TEST(RfflReader, ReportsAcceptanceAndEachEntryAsItGoes) {
    TempDir d;
    const auto entries = entriesNamed({"sound\\A\\one.wav", "sound\\A\\two.wav"});
    std::vector<std::string> seen;
    rffl::ListingEvents ev;
    // onAccepted fires once the header is accepted and before any entry is read, which is why it
    // sees count 3 but no records yet.
    ev.onAccepted = [&](const rffl::FastFileListing& l) {
        seen.push_back("accepted " + std::to_string(l.count) + " with " + std::to_string(l.recs.size()));
    };
    ev.onEntry = [&](const WavRec& r, std::size_t i) { seen.push_back(std::to_string(i) + " " + r.name); };

    rffl::readFastFile(d.write("a.ffl", rfflBytes(entries, withCount(3))), ev);
    // Entries are reported in order with their index, even though this read later fails on the
    // missing third entry.
    EXPECT_EQ(seen, (std::vector<std::string>{"accepted 3 with 0", "0 one.wav", "1 two.wav"}));

    seen.clear();
    // A refused file fires neither callback.
    rffl::readFastFile(d.write("g.ffl", rfflBytes(entries, withKind('g'))), ev);
    EXPECT_TRUE(seen.empty());
}

// The buffered searches must give exactly what one positioned read per comparison gives, on
// files of every shape: mangled tables, sounds larger than the read window, cuts anywhere.
TEST(RfflReader, MatchesTheByteByByteSearchOnMangledFiles) {
    // A fixed seed makes a failing round repeat exactly on the next run.
    std::mt19937 rng(20240611);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    // Fragments the searches look for, plus their prefixes "sou" and "RIF", inserted at random to
    // make near-matches and false matches.
    const std::vector<std::string> tokens = {"sound", "RIFF", ".", "\\", std::string(1, '\0'), "sou", "RIF"};
    TempDir d;
    for (int round = 0; round < 400; ++round) {
        std::vector<FflEntry> entries;
        const int n = 1 + pick(12);
        for (int i = 0; i < n; ++i) {
            std::string name = "sound";
            for (int k = pick(4); k >= 0; --k) {
                name += '\\';
                name.append(std::size_t(1 + pick(20)), char('a' + pick(26)));
            }
            if (pick(5) == 0) name += ".x";
            name += "\\f" + std::to_string(i) + ".wav";
            // One sound in four gets 600 to 3599 data bytes, the rest 0 to 199.
            entries.push_back({name, wav(std::uint32_t(pick(4) == 0 ? 600 + pick(3000) : pick(200)))});
        }
        RfflOptions opt;
        // Sometimes the header count is off from the real entry count by -2 to +2.
        if (pick(4) == 0) opt.count = n + pick(5) - 2;
        std::string bytes = rfflBytes(entries, opt);
        // Up to five changes, each either overwriting a random byte or inserting a token at a
        // random position.
        for (int m = pick(6); m > 0; --m) {
            const std::size_t at = std::size_t(pick(int(bytes.size())));
            if (pick(2) == 0)
                bytes[at] = char(rng());
            else
                bytes.insert(at, tokens[std::size_t(pick(int(tokens.size())))]);
        }
        // One file in four is cut to a random length between 0 and its full size.
        if (pick(4) == 0) bytes.resize(std::size_t(pick(int(bytes.size()) + 1)));
        const std::string path = d.write("r.ffl", bytes);
        expectSameListing(rffl::readFastFile(path), naiveReadFastFile(path), "round " + std::to_string(round));
        // Stops at the first failing round so one fault does not flood the output.
        if (HasFailure()) break;
    }
}
