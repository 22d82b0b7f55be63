/*
 * Exercises the pack-folder functions: packFileNames turning listed sound names into distinct file
 * names or nullopt, writeManifest and readManifest storing pack.json, and extractAll copying each
 * sound of a fast file into a folder. Each test builds its inputs in a TempDir with the fflbuilder
 * helpers, runs the function, and compares the folder against the expected files through
 * snapshotTree or the manifest read back. extractAll's returned manifest, the pack.json on disk
 * and readManifest are checked to agree. The progress callback is checked both for the calls it
 * receives and for cancellation when it returns false.
 */
#include "fastfile/listing.hpp"
#include "sound/packfolder.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/snapshot.hpp"
#include "tests/support/tempdir.hpp"
#include "tests/support/thrown.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace yp;
using namespace yp::test;

namespace {

// Builds records that carry only a name, every other WavRec field left at its default, since
// packFileNames is tested here on names alone.
std::vector<WavRec> recsNamed(const std::vector<std::string>& names) {
    std::vector<WavRec> recs;
    for (const std::string& n : names) {
        WavRec r;
        r.name = n;
        recs.push_back(r);
    }
    return recs;
}

} // namespace

// Each case lists the names in sound order and the file name expected for each. A taken name gets
// '-' and the sound's own index before its last extension, and names are compared without regard
// to case. For {"a.wav", "a.wav", "a-1.wav"} the second becomes a-1.wav, so the third, index 2,
// becomes a-1-2.wav. A name that is only a leading dot and extension, like .wav, gets the suffix
// at its end. pack.json is reserved, so even index 0 is renamed, to pack-0.json.
TEST(PackFolder, FileNamesAreDistinctPlainAndUtf8) {
    using Names = std::vector<std::optional<std::string>>;
    struct Case { const char* what; std::vector<std::string> listed; Names expected; };
    const std::vector<Case> cases = {
        {"a repeated name gets the later sound's index", {"drip.wav", "drip.wav", "roar.wav", "drip.wav"},
         {"drip.wav", "drip-1.wav", "roar.wav", "drip-3.wav"}},
        {"names differing only in case are one name", {"Drip.wav", "drip.WAV"}, {"Drip.wav", "drip-1.WAV"}},
        {"the index may itself give a taken name", {"a.wav", "a.wav", "a-1.wav"}, {"a.wav", "a-1.wav", "a-1-2.wav"}},
        {"no extension, or only one", {"drip", "drip", ".wav", ".wav"}, {"drip", "drip-1", ".wav", ".wav-3"}},
        {"the suffix goes before the last extension", {"x.y.wav", "x.y.wav"}, {"x.y.wav", "x.y-1.wav"}},
        {"names that are not plain file names", {"", ".", "..", "a/b.wav", std::string("a\0b.wav", 7), "ok.wav"},
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "ok.wav"}},
        {"a backslash is an ordinary character here", {"a\\b.wav"}, {"a\\b.wav"}},
        {"Latin-1 names become UTF-8", {"b\xE9.wav", "\xC6g.wav"}, {"b\xC3\xA9.wav", "\xC3\x86g.wav"}},
        {"the manifest's name is never a sound's", {"pack.json", "PACK.JSON"}, {"pack-0.json", "PACK-1.JSON"}},
    };
    for (const auto& c : cases) EXPECT_EQ(pack::packFileNames(recsNamed(c.listed)), c.expected) << c.what;
}

TEST(PackFolder, ManifestRoundTripsAndReadsAsDocumented) {
    TempDir d;
    // An empty folder has no pack.json, and that reads as nullopt rather than as an error.
    EXPECT_EQ(pack::readManifest(d.path()), std::nullopt);
    // Each entry is the sound's index, its internal name, its path inside the fast file and its
    // file in the folder. The indices 0, 3, 7 leave gaps, and a path may be empty.
    const pack::Manifest m{"SND12.FFL",
                           {{0, "drip.wav", "sound\\Env\\MyLevel", "drip.wav"},
                            {3, "b\xC3\xA9.wav", "sound\\Env\\\xC3\x89t\xC3\xA9", "b\xC3\xA9-3.wav"},
                            {7, "drip.wav", "", "drip-7.wav"}}};
    pack::writeManifest(d.path(), m);
    // Writing and then reading must give back an equal Manifest, UTF-8 names included.
    EXPECT_EQ(pack::readManifest(d.path()), m);

    // The file itself is the documented JSON, so a modder's tool can read it too.
    const auto json = nlohmann::json::parse(d.read("pack.json"));
    EXPECT_EQ(json["fastfile"], "SND12.FFL");
    ASSERT_EQ(json["sounds"].size(), 3u);
    EXPECT_EQ(json["sounds"][1]["index"], 3);
    EXPECT_EQ(json["sounds"][1]["name"], "b\xC3\xA9.wav");
    EXPECT_EQ(json["sounds"][1]["path"], "sound\\Env\\\xC3\x89t\xC3\xA9");
    EXPECT_EQ(json["sounds"][1]["file"], "b\xC3\xA9-3.wav");

    // Written by hand, in any order and with fields of its own, it reads the same, in index order.
    d.write("hand/pack.json", R"({"comment": "mine", "sounds": [
        {"file": "drip-7.wav", "path": "", "name": "drip.wav", "index": 7, "volume": 3},
        {"index": 0, "name": "drip.wav", "path": "sound\\Env\\MyLevel", "file": "drip.wav"},
        {"index": 3, "name": "b\u00e9.wav", "path": "sound\\Env\\\u00c9t\u00e9", "file": "b\u00e9-3.wav"}],
        "fastfile": "SND12.FFL"})");
    EXPECT_EQ(pack::readManifest(d.file("hand")), m);
}

// Each case writes only pack.json and expects readManifest to throw a FormatError whose message
// holds both the file's path and the fault. A fault's sound number is the entry's position in the
// list, so the 5 after one good entry is sound 1.
TEST(PackFolder, MalformedManifestsAreRefusedNamingTheFault) {
    struct Case { const char* what; std::string json; const char* fault; };
    const std::string okEntry = R"({"index": 0, "name": "a.wav", "path": "", "file": "a.wav"})";
    // Wraps entries in a valid top level, so each entry case fails on its entry alone.
    auto withEntry = [](const std::string& entry) { return R"({"fastfile": "A.FFL", "sounds": [)" + entry + "]}"; };
    // A negative, fractional or quoted index all give the same fault. A second entry reusing an
    // index is refused by naming that index.
    const std::vector<Case> cases = {
        {"not JSON", "{\"fastfile\": ", "not JSON"},
        {"empty file", "", "not JSON"},
        {"a list at the top", "[" + okEntry + "]", "not a JSON object"},
        {"no fast file", R"({"sounds": []})", "\"fastfile\" is missing"},
        {"fast file a number", R"({"fastfile": 12, "sounds": []})", "\"fastfile\" is not a text"},
        {"no sounds", R"({"fastfile": "A.FFL"})", "\"sounds\" is missing"},
        {"sounds an object", R"({"fastfile": "A.FFL", "sounds": {}})", "\"sounds\" is not a list"},
        {"an entry not an object", withEntry(okEntry + ", 5"), "sound 1: not a JSON object"},
        {"index missing", withEntry(R"({"name": "a.wav", "path": "", "file": "a.wav"})"), "sound 0: \"index\" is missing"},
        {"index negative", withEntry(R"({"index": -1, "name": "a.wav", "path": "", "file": "a.wav"})"), "\"index\" is not a whole number"},
        {"index a fraction", withEntry(R"({"index": 1.5, "name": "a.wav", "path": "", "file": "a.wav"})"), "\"index\" is not a whole number"},
        {"index a text", withEntry(R"({"index": "1", "name": "a.wav", "path": "", "file": "a.wav"})"), "\"index\" is not a whole number"},
        {"name missing", withEntry(R"({"index": 0, "path": "", "file": "a.wav"})"), "\"name\" is missing"},
        {"path null", withEntry(R"({"index": 0, "name": "a.wav", "path": null, "file": "a.wav"})"), "\"path\" is not a text"},
        {"file missing", withEntry(R"({"index": 0, "name": "a.wav", "path": ""})"), "\"file\" is missing"},
        {"file climbing out", withEntry(R"({"index": 0, "name": "a.wav", "path": "", "file": "../a.wav"})"), "is not a plain file name"},
        {"file in a sub-folder", withEntry(R"({"index": 0, "name": "a.wav", "path": "", "file": "x/a.wav"})"), "is not a plain file name"},
        {"file empty", withEntry(R"({"index": 0, "name": "a.wav", "path": "", "file": ""})"), "is not a plain file name"},
        {"file the parent", withEntry(R"({"index": 0, "name": "a.wav", "path": "", "file": ".."})"), "is not a plain file name"},
        {"an index given twice", withEntry(okEntry + R"(, {"index": 0, "name": "b.wav", "path": "", "file": "b.wav"})"),
         "index 0 is given twice"},
    };
    for (const auto& c : cases) {
        TempDir d;
        const std::string path = d.write("pack.json", c.json);
        // messageThrown yields the message of a thrown FormatError, or nothing when none was
        // thrown, which ASSERT_TRUE then reports.
        const auto message = messageThrown<FormatError>([&] { pack::readManifest(d.path()); });
        ASSERT_TRUE(message) << c.what;
        EXPECT_NE(message->find(path), std::string::npos) << c.what << ": " << *message;
        EXPECT_NE(message->find(c.fault), std::string::npos) << c.what << ": " << *message;
    }
}

// Lists the fast file with listSounds, extracts into a nested folder that does not yet exist, and
// checks the files written, the manifest and every progress call. The manifest's fastfile is the
// shown name passed in, "Shown.FFL", not the name of the file on disk.
TEST(PackFolder, ExtractAllWritesEachSoundsBytesAndTheManifest) {
    const std::string a = wavBytes({.rate = 8000, .dataLength = 300, .fill = 'a'});
    const std::string b = wavBytes({.rate = 11025, .dataLength = 77, .fill = 'b'});
    const std::string c = wavBytes({.rate = 22050, .channels = 2, .dataLength = 1000, .fill = 'c'});
    const std::string e = wavBytes({.rate = 44100, .dataLength = 4, .fill = 'e'});
    struct Case {
        const char* what;
        std::string file;
        std::string bytes;
        std::vector<std::pair<std::string, std::string>> written; // file, bytes, in index order
        std::vector<pack::ManifestEntry> manifest;
        // Counts records left out because their name is not a plain file name.
        std::size_t skipped;
    };
    // In the first case the fourth record's name is "..", which packFileNames maps to nullopt. It
    // is skipped, written to no file and left out of the manifest, giving skipped 1, and its
    // Latin-1 name and folder come out as UTF-8. In the COMMON.FFL case every path is empty, and
    // the second x.wav, at index 2, becomes x-2.wav. Differing separator bytes change nothing that
    // is written.
    const std::vector<Case> cases = {
        {"a sound fast file", "SND12.FFL",
         rfflBytes({{"sound\\Env\\A\\drip.wav", a}, {"sound\\Env\\B\\drip.wav", b}, {"sound\\Env\\\xC9\\b\xE9.wav", c},
                    {"sound\\Env\\A\\..", e}}),
         {{"drip.wav", a}, {"drip-1.wav", b}, {"b\xC3\xA9.wav", c}},
         {{0, "drip.wav", "sound\\Env\\A", "drip.wav"},
          {1, "drip.wav", "sound\\Env\\B", "drip-1.wav"},
          {2, "b\xC3\xA9.wav", "sound\\Env\\\xC3\x89", "b\xC3\xA9.wav"}},
         1},
        {"COMMON.FFL with other separators", "COMMON.FFL",
         commonBytes({{"x.wav", a, "\x01\x02"}, {"y.wav", b, std::string("\0\0", 2)}, {"x.wav", c}, {"z.wav", e}}),
         {{"x.wav", a}, {"y.wav", b}, {"x-2.wav", c}, {"z.wav", e}},
         {{0, "x.wav", "", "x.wav"}, {1, "y.wav", "", "y.wav"}, {2, "x.wav", "", "x-2.wav"}, {3, "z.wav", "", "z.wav"}},
         0},
    };
    for (const auto& k : cases) {
        TempDir d;
        const std::string ffl = d.write(k.file, k.bytes);
        const std::vector<WavRec> recs = listSounds(ffl).recs;
        std::vector<std::pair<std::size_t, std::size_t>> told;
        const std::string out = d.file("deep/pack");
        const auto result = pack::extractAll(ffl, "Shown.FFL", recs, out, [&](std::size_t done, std::size_t total) {
            told.emplace_back(done, total);
            return true;
        });
        EXPECT_FALSE(result.cancelled) << k.what;
        EXPECT_EQ(result.skipped.size(), k.skipped) << k.what;
        const pack::Manifest expected{"Shown.FFL", k.manifest};
        EXPECT_EQ(result.manifest, expected) << k.what;
        EXPECT_EQ(pack::readManifest(out), expected) << k.what;
        // pack.json's bytes are read back rather than spelled out, so the snapshot checks that no
        // file other than the sounds and pack.json was written.
        std::map<std::string, std::string> tree = {{"pack.json", d.read("deep/pack/pack.json")}};
        for (const auto& [name, bytes] : k.written) tree[name] = bytes;
        EXPECT_EQ(snapshotTree(out), tree) << k.what;
        std::vector<std::pair<std::size_t, std::size_t>> expectedTold;
        // Progress is expected once before any sound and once after each sound, skipped ones
        // included. Four records give (0,4), (1,4) through (4,4), five calls in all.
        for (std::size_t i = 0; i <= recs.size(); ++i) expectedTold.emplace_back(i, recs.size());
        EXPECT_EQ(told, expectedTold) << k.what;
    }
}

// An existing DRIP.WAV matches drip.wav regardless of case. extractAll overwrites it under that
// spelling instead of adding drip.wav, and it leaves notes.txt, which matches no sound, untouched.
TEST(PackFolder, ExtractAllAgainReplacesTheFolderFilesInTheirOwnSpelling) {
    TempDir d;
    const std::string a = wavBytes(8000, 1, 8, 10), b = wavBytes(8000, 1, 8, 20);
    const std::string ffl = d.write("A.FFL", rfflBytes({{"sound\\A\\drip.wav", a}, {"sound\\A\\roar.wav", b}}));
    const std::vector<WavRec> recs = listSounds(ffl).recs;
    d.write("pack/DRIP.WAV", "old drip");
    d.write("pack/notes.txt", "mine");
    // Before extraction only the one clash is listed, because pack.json and roar.wav do not exist
    // yet.
    EXPECT_EQ(pack::filesToReplace(recs, d.file("pack")), std::vector<std::string>{"DRIP.WAV"});
    const auto result = pack::extractAll(ffl, "A.FFL", recs, d.file("pack"));
    EXPECT_EQ(result.manifest.sounds.at(0).file, "DRIP.WAV");
    EXPECT_EQ(d.read("pack/DRIP.WAV"), a);
    EXPECT_EQ(d.read("pack/roar.wav"), b);
    EXPECT_EQ(d.read("pack/notes.txt"), "mine");
    EXPECT_EQ(files::listDir(d.file("pack")), (std::vector<std::string>{"DRIP.WAV", "notes.txt", "pack.json", "roar.wav"}));
    // After extraction every sound's file and pack.json exist, so all three are listed: the sounds
    // in record order, then pack.json.
    EXPECT_EQ(pack::filesToReplace(recs, d.file("pack")), (std::vector<std::string>{"DRIP.WAV", "roar.wav", "pack.json"}));
}

// The callback allows work only while done < stopAt, so it refuses at (stopAt, 5). With stopAt 0
// nothing is extracted, and with 2 only sounds 0 and 1 are. Even when cancelled, pack.json is
// written and lists exactly the sounds whose files exist, and no other file appears.
TEST(PackFolder, CancelledExtractListsExactlyWhatWasWritten) {
    TempDir d;
    std::vector<FflEntry> entries;
    for (int i = 0; i < 5; ++i)
        entries.push_back({"sound\\A\\s" + std::to_string(i) + ".wav", wavBytes({.dataLength = std::uint32_t(10 + i), .fill = char('a' + i)})});
    const std::string ffl = d.write("A.FFL", rfflBytes(entries));
    const std::vector<WavRec> recs = listSounds(ffl).recs;
    for (std::size_t stopAt : {0u, 2u, 4u}) {
        const std::string out = d.file("out" + std::to_string(stopAt));
        const auto result = pack::extractAll(ffl, "A.FFL", recs, out,
                                             [&](std::size_t done, std::size_t) { return done < stopAt; });
        EXPECT_TRUE(result.cancelled) << stopAt;
        const auto manifest = pack::readManifest(out);
        ASSERT_TRUE(manifest) << stopAt;
        EXPECT_EQ(*manifest, result.manifest) << stopAt;
        ASSERT_EQ(manifest->sounds.size(), stopAt);
        std::map<std::string, std::string> tree = {{"pack.json", d.read("out" + std::to_string(stopAt) + "/pack.json")}};
        for (std::size_t i = 0; i < stopAt; ++i) {
            EXPECT_EQ(manifest->sounds[i].index, i);
            tree["s" + std::to_string(i) + ".wav"] = entries[i].data;
        }
        EXPECT_EQ(snapshotTree(out), tree) << stopAt;
    }
}
