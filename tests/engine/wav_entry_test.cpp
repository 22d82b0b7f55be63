// WAV files as modders bring them, through every path that puts a WAV into a fast file: the
// import (engine and yowlpad-cli, RFFL and COMMON.FFL), the editor's Add and save, and
// yowlpad-cli build. A file that is not a whole WAV is refused with its name and its fault and
// nothing is written; any other is written as a consistent WAV, which the program's own
// readers list back with every later sound in its place.
#include "editor/document.hpp"
#include "editor/writer.hpp"
#include "fastfile/commonffl.hpp"
#include "fastfile/rffl.hpp"
#include "platform/error.hpp"
#include "platform/files.hpp"
#include "sound/importer.hpp"
#include "tests/support/clirun.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/importrequest.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

using namespace yp;
using namespace yp::test;

namespace {

const WavSpec kPcm{.rate = 22050, .channels = 1, .bits = 16, .dataLength = 200, .fill = 'p'};
const WavSpec kOdd{.rate = 11025, .channels = 1, .bits = 8, .dataLength = 101, .fill = 'o'};
const WavSpec kWide{.rate = 48000, .channels = 2, .bits = 24, .dataLength = 96, .fill = 'w'};

// What audio editors put around the sound.
const Chunk kList{"LIST", std::string("INFOISFT\x0e\0\0\0Lavf58.76.100\0", 26)};
const Chunk kFact{"fact", le32(100)};
const std::string kId3v1Tail = "TAG" + std::string("Roar of the queen") + std::string(108, ' ');
const std::string kId3v2Tail = std::string("ID3\x04\x00\x00\x00\x00\x00\x0A", 10) + std::string("TIT2\0\0\0\x02\0\0Qx", 12);

struct EditorWav {
    const char* what;
    std::string file;   // the bytes on disk
    std::string image;  // the WAV the fast file must hold
};

std::vector<EditorWav> editorWavs() {
    const std::string plain = riffBytes({fmtChunk(kPcm), dataChunk(kPcm)});
    const std::string listed = riffBytes({fmtChunk(kPcm), kList, kFact, dataChunk(kPcm)});
    const std::string odd = riffBytes({fmtChunk(kOdd), dataChunk(kOdd)});
    const std::string wide = riffBytes({fmtChunk(kWide, /*extensible=*/true), dataChunk(kWide)});
    const std::string trailing = riffBytes({fmtChunk(kPcm), dataChunk(kPcm), kList});
    const auto sized = [](std::vector<Chunk> chunks, std::uint32_t riffSize) {
        return riffBytes(chunks, {.riffSize = riffSize});
    };
    // An odd-sized data chunk that ends the file without its pad byte: one byte shorter, and
    // so is its RIFF size.
    const std::string oddUnpadded = sized({fmtChunk(kOdd), dataChunk(kOdd)}, std::uint32_t(odd.size() - 1 - 8));
    // A writer that died after its header promised a LIST chunk of 1000 bytes.
    const std::string cutList = riffBytes({fmtChunk(kPcm), dataChunk(kPcm), {"LIST", std::string(1000, 'L')}});
    return {
        {"game-ready", plain, plain},
        {"LIST and fact chunks before the data", listed, listed},
        {"odd-sized data with its pad byte", odd, odd},
        {"extensible format", wide, wide},
        {"ID3v1 tag after the data", plain + kId3v1Tail, plain},
        {"ID3v2 tag after the data, RIFF size past the end",
         sized({fmtChunk(kPcm), dataChunk(kPcm)}, std::uint32_t(plain.size() + 5000)) + kId3v2Tail, plain},
        {"RIFF size 0", sized({fmtChunk(kPcm), dataChunk(kPcm)}, 0), plain},
        {"RIFF size larger than the file", sized({fmtChunk(kPcm), dataChunk(kPcm)}, std::uint32_t(plain.size() + 5000)), plain},
        {"RIFF size 0, a chunk after the data, then a tag", sized({fmtChunk(kPcm), dataChunk(kPcm), kList}, 0) + kId3v1Tail,
         trailing},
        {"odd-sized data ending the file without its pad byte", odd.substr(0, odd.size() - 1),
         oddUnpadded.substr(0, odd.size() - 1)},
        {"a chunk after the data cut short", cutList.substr(0, plain.size() + 8 + 20), plain},
    };
}

struct BadWav {
    const char* what;
    std::string file;
    std::string fault;  // what the message says is wrong
};

std::vector<BadWav> badWavs() {
    const std::string plain = riffBytes({fmtChunk(kPcm), dataChunk(kPcm)});
    return {
        {"a text file", "Roar, recorded at the zoo\n", "is not a WAV file: it does not begin with \"RIFF\"."},
        {"an MP3 with an ID3 header", kId3v2Tail + std::string("\xFF\xFB\x90\x64", 4) + std::string(400, 'm'),
         "is not a WAV file: it does not begin with \"RIFF\"."},
        {"an empty file", "", "is not a WAV file: it does not begin with \"RIFF\"."},
        {"a RIFF header cut short", std::string("RIFF\x24\0\0\0WA", 10), "is not a WAV file: it ends inside its RIFF header."},
        {"an AVI file", riffBytes({{"LIST", std::string(64, 'a')}}, {.form = "AVI "}),
         "is not a WAV file: it is a RIFF file of form \"AVI \", not \"WAVE\"."},
        {"no format chunk", riffBytes({kList, dataChunk(kPcm)}), "is not a WAV file: it has no \"fmt \" chunk."},
        {"no data chunk", riffBytes({fmtChunk(kPcm), kList}), "is not a WAV file: it has no \"data\" chunk."},
        {"a format chunk of 14 bytes", riffBytes({{"fmt ", std::string(14, '\1')}, dataChunk(kPcm)}),
         "is not a WAV file: its \"fmt \" chunk holds 14 bytes, fewer than the 16 of a sound format."},
        {"the data chunk cut short", plain.substr(0, plain.size() - 50),
         "is a truncated WAV file: its \"data\" chunk claims 200 bytes, only 150 are in the file."},
        {"a chunk before the data cut short", riffBytes({fmtChunk(kPcm), {"LIST", std::string(300, 'L')}}).substr(0, 100),
         "is a truncated WAV file: its \"LIST\" chunk claims 300 bytes, only 56 are in the file."},
    };
}

// Three sounds; the middle one is replaced.
std::vector<std::string> threeSounds() {
    return {wavBytes({.rate = 8000, .dataLength = 30, .fill = 'a'}), wavBytes({.rate = 8000, .dataLength = 70, .fill = 'b'}),
            wavBytes({.rate = 8000, .dataLength = 50, .fill = 'c'})};
}

std::string rfflOf(const std::vector<std::string>& sounds) {
    return rfflBytes({{"sound\\Env\\T\\a.wav", sounds[0]}, {"sound\\Env\\T\\b.wav", sounds[1]}, {"sound\\Env\\T\\c.wav", sounds[2]}});
}

std::string commonOf(const std::vector<std::string>& sounds) {
    return commonBytes({{"a.wav", sounds[0]}, {"b.wav", sounds[1]}, {"c.wav", sounds[2]}});
}

// The bytes of every sound the program's reader lists.
std::vector<std::string> listedSounds(const std::string& path) {
    const std::string bytes = files::readWholeFile(path);
    std::vector<WavRec> recs;
    if (commonffl::isCommonFfl(path)) {
        const auto listing = commonffl::readCommonFfl(path);
        EXPECT_FALSE(listing.error) << path;
        recs = listing.recs;
    } else {
        const auto listing = rffl::readFastFile(path);
        EXPECT_TRUE(listing.ok()) << path;
        recs = listing.recs;
    }
    std::vector<std::string> out;
    for (const auto& r : recs) out.push_back(bytes.substr(std::size_t(r.offset), std::size_t(r.length)));
    return out;
}

importer::ImportResult importInto(const std::string& ffl, std::size_t index, const std::string& wav) {
    importer::ImportHooks hooks;
    hooks.chooseWav = [wav] { return std::optional<std::string>(wav); };
    return importer::importWav(importRequestFor(ffl, files::parentDir(ffl), index), hooks);
}

} // namespace

TEST(WavEntry, EditorWavsGoInAsConsistentWavs) {
    const auto sounds = threeSounds();
    for (const auto& c : editorWavs()) {
        SCOPED_TRACE(c.what);
        TempDir d;
        const std::string wav = d.write("in/roar.wav", c.file);
        auto replaced = sounds;
        replaced[1] = c.image;

        // Import into a sound fast file.
        const std::string ffl = d.write("fastfile/SND12.FFL", rfflOf(sounds));
        const auto result = importInto(ffl, 1, wav);
        EXPECT_EQ(result.outcome, importer::ImportOutcome::Imported);
        EXPECT_EQ(result.newLength, std::int64_t(c.image.size()));
        EXPECT_EQ(listedSounds(ffl), replaced);
        EXPECT_TRUE(d.read("fastfile/SND12.FFL") == rfflOf(replaced));

        // Import into COMMON.FFL, walked by the RIFF sizes: the sound after it is still found.
        const std::string common = d.write("fastfile/COMMON.FFL", commonOf(sounds));
        // --force: some of these (an extensible format) the game would not play; what is tested
        // here is the consistent image, which goes in either way.
        const CliRun imported = runCli({"import", common, "1", wav, "--force"});
        EXPECT_EQ(imported.exitCode, 0) << imported.err;
        EXPECT_EQ(listedSounds(common), replaced);
        EXPECT_TRUE(d.read("fastfile/COMMON.FFL") == commonOf(replaced));

        // The editor: the row's File Size is the image's length, and the save writes the image.
        EditorDocument doc;
        doc.fflpath = "sound\\Env\\T";
        ASSERT_EQ(doc.examineWav(wav).step, AddWavStep::Add);
        doc.addWavRow(wav);
        ASSERT_EQ(doc.rows.size(), 1u);
        EXPECT_EQ(doc.rows[0].fileSize, std::int64_t(c.image.size()));
        WriteFastFile(doc.rows, doc.currentFileName, d.file("saved.ffl"));
        EXPECT_EQ(listedSounds(d.file("saved.ffl")), std::vector<std::string>{c.image});

        // yowlpad-cli build, with a sound on either side.
        const std::string first = d.write("in/first.wav", sounds[0]);
        const std::string last = d.write("in/last.wav", sounds[2]);
        const CliRun built = runCli({"build", d.file("built.ffl"), first, wav, last, "--force"});
        EXPECT_EQ(built.exitCode, 0) << built.err;
        EXPECT_EQ(listedSounds(d.file("built.ffl")), replaced);

        // The WAV file itself is never changed.
        EXPECT_TRUE(d.read("in/roar.wav") == c.file);
    }
}

TEST(WavEntry, WhatIsNotAWholeWavIsRefusedWithNothingWritten) {
    const auto sounds = threeSounds();
    for (const auto& c : badWavs()) {
        SCOPED_TRACE(c.what);
        TempDir d;
        const std::string wav = d.write("in/roar.wav", c.file);
        const std::string message = wav + " " + c.fault;

        // Import: after the backup, "tmp.ffl" removed, the fast file as it was.
        const std::string before = rfflOf(sounds);
        const std::string ffl = d.write("fastfile/SND12.FFL", before);
        const auto result = importInto(ffl, 1, wav);
        EXPECT_EQ(result.outcome, importer::ImportOutcome::NotWholeWav);
        EXPECT_EQ(result.message, message);
        EXPECT_TRUE(d.read("fastfile/SND12.FFL") == before);
        EXPECT_EQ(files::listDir(d.file("fastfile")), (std::vector<std::string>{"SND12.FFL", "SND12.bak"}));

        // yowlpad-cli import into COMMON.FFL.
        const std::string common = d.write("fastfile/COMMON.FFL", commonOf(sounds));
        const CliRun imported = runCli({"import", common, "1", wav});
        EXPECT_EQ(imported.exitCode, 3);
        EXPECT_NE(imported.err.find(message + "\n"), std::string::npos) << imported.err;
        EXPECT_TRUE(d.read("fastfile/COMMON.FFL") == commonOf(sounds));
        EXPECT_FALSE(files::exists(d.file("fastfile/tmp.ffl")));

        // The editor's Add: no row.
        EditorDocument doc;
        try {
            doc.examineWav(wav);
            ADD_FAILURE() << "accepted";
        } catch (const FormatError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
        EXPECT_TRUE(doc.rows.empty());

        // yowlpad-cli build: the target is not written.
        const std::string good = d.write("in/good.wav", sounds[0]);
        const CliRun built = runCli({"build", d.file("built.ffl"), good, wav});
        EXPECT_EQ(built.exitCode, 3);
        EXPECT_EQ(built.err, message + "\n");
        EXPECT_FALSE(files::exists(d.file("built.ffl")));
    }
}

// The editor's save walks every added WAV again: one that changed since it was added so that
// it no longer gives the row's length stops the save before anything is written; one that
// merely gained a tag still gives it and is saved.
TEST(WavEntry, SaveRefusesAWavThatChangedSinceItWasAdded) {
    const std::string plain = riffBytes({fmtChunk(kPcm), dataChunk(kPcm)});
    const WavSpec longer{.rate = 22050, .channels = 1, .bits = 16, .dataLength = 260, .fill = 'q'};
    struct Case {
        const char* what;
        std::string now;            // the file's bytes at save time
        std::string refusal;        // "" when the save goes through
    };
    const std::vector<Case> cases = {
        {"a tag appended", plain + kId3v1Tail, ""},
        {"replaced by a longer WAV", riffBytes({fmtChunk(longer), dataChunk(longer)}),
         " has changed since it was added: it now holds a WAV of 304 bytes, not 244. Remove it and add it again."},
        {"replaced by a WAV whose image is shorter", riffBytes({fmtChunk(kPcm), dataChunk(kOdd)}) + std::string(120, 'j'),
         " has changed since it was added: it now holds a WAV of 146 bytes, not 244. Remove it and add it again."},
        {"replaced by text of the same length", std::string(plain.size(), 't'),
         " is not a WAV file: it does not begin with \"RIFF\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        const std::string wav = d.write("in/roar.wav", plain);
        EditorDocument doc;
        doc.examineWav(wav);
        doc.addWavRow(wav);
        d.write("in/roar.wav", c.now);
        const std::string target = d.write("out/mine.ffl", "old");
        if (c.refusal.empty()) {
            WriteFastFile(doc.rows, doc.currentFileName, target);
            EXPECT_EQ(listedSounds(target), std::vector<std::string>{plain});
        } else {
            try {
                WriteFastFile(doc.rows, doc.currentFileName, target);
                ADD_FAILURE() << "saved";
            } catch (const Error& e) {
                EXPECT_EQ(std::string(e.what()), wav + c.refusal);
            }
            EXPECT_EQ(d.read("out/mine.ffl"), "old");
            EXPECT_EQ(files::listDir(d.file("out")), std::vector<std::string>{"mine.ffl"});
        }
    }
}
