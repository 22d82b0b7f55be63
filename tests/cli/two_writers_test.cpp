// Two writers in one fast-file folder: two yowlpad-cli imports at once, into two files of the
// folder or into the same file, and a folder held by another program (util-linux's `flock`
// takes the same lock a writing Yowlpad holds). The second writer waits for the first and then
// does its work, or gives up and is refused having written nothing; a change is never lost
// and a file never holds another's sounds.

#include "platform/files.hpp"
#include "tests/support/clirun.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/gamerules.hpp"
#include "tests/support/heldfolder.hpp"
#include "tests/support/scopedenv.hpp"
#include "tests/support/snapshot.hpp"
#include "tests/support/tempdir.hpp"
#include "tests/support/writingcommands.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

using namespace yp;
using namespace yp::test;

namespace {

constexpr const char* kBusy = " is being changed by another Yowlpad; try again when it has finished";
constexpr int kRefused = 3;

// Twenty small sounds of their own bytes: a sound taken from the wrong file or place shows.
std::vector<FflEntry> sounds(char first) {
    std::vector<FflEntry> out;
    for (int i = 0; i < 20; ++i)
        out.push_back({"sound\\Env\\Two\\s" + std::to_string(i) + ".wav",
                       wavBytes({.rate = 11025, .bits = 8, .dataLength = std::uint32_t(400 + 37 * i), .fill = char(first + i)})});
    return out;
}

std::string wav(char fill, std::uint32_t length) {
    return wavBytes({.rate = 22050, .bits = 16, .dataLength = length, .fill = fill});
}

// Runs both commands at once, each from its own thread.
std::pair<CliRun, CliRun> together(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    CliRun ra, rb;
    std::thread first([&] { ra = runCli(a); });
    std::thread second([&] { rb = runCli(b); });
    first.join();
    second.join();
    return {ra, rb};
}

// The outcome of one import in a race: done, or refused having written nothing.
bool doneOrRefused(const CliRun& r, const std::string& folder) {
    if (r.exitCode == 0) return true;
    return r.exitCode == kRefused && r.err.find(folder + kBusy) != std::string::npos;
}

} // namespace

TEST(TwoWriters, ImportsIntoTwoFilesOfOneFolderKeepEachFilesSounds) {
    ScopedEnv wait("YOWLPAD_LOCK_WAIT", "60");
    const auto one = sounds('A'), two = sounds('a');
    const std::string wavOne = wav('x', 1500), wavTwo = wav('y', 2500);
    auto oneAfter = one, twoAfter = two;
    oneAfter[5].data = wavOne;
    twoAfter[12].data = wavTwo;

    std::map<std::string, int> seen;
    for (int attempt = 0; attempt < 50; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        TempDir d;
        const std::string folder = d.mkdir("fastfile");
        d.write("fastfile/SND01.ffl", rfflBytes(one));
        d.write("fastfile/SND02.ffl", rfflBytes(two));
        const auto [r1, r2] = together({"import", d.file("fastfile/SND01.ffl"), "5", d.write("in/one.wav", wavOne)},
                                       {"import", d.file("fastfile/SND02.ffl"), "12", d.write("in/two.wav", wavTwo)});
        ASSERT_TRUE(doneOrRefused(r1, folder)) << r1.exitCode << ": " << r1.err;
        ASSERT_TRUE(doneOrRefused(r2, folder)) << r2.exitCode << ": " << r2.err;
        ASSERT_TRUE(r1.exitCode == 0 || r2.exitCode == 0) << "both were refused: " << r1.err << r2.err;
        ++seen[std::to_string(r1.exitCode) + "," + std::to_string(r2.exitCode)];

        // Each file as its own import leaves it, with its own backup, or untouched; nothing else.
        std::map<std::string, std::string> expected = {{"SND01.ffl", rfflBytes(r1.exitCode == 0 ? oneAfter : one)},
                                                       {"SND02.ffl", rfflBytes(r2.exitCode == 0 ? twoAfter : two)}};
        if (r1.exitCode == 0) expected["SND01.bak"] = rfflBytes(one);
        if (r2.exitCode == 0) expected["SND02.bak"] = rfflBytes(two);
        const auto now = snapshotTree(folder);
        if (now != expected) {
            std::string names;
            for (const auto& [name, bytes] : now)
                names += "\n  " + name + (expected.count(name) ? expected[name] == bytes ? " right" : " WRONG" : " UNEXPECTED");
            FAIL() << "the folder holds:" << names;
        }
    }
    for (const auto& [exits, times] : seen) RecordProperty("exits " + exits, times);
}

TEST(TwoWriters, ImportsIntoOneFileKeepBothChanges) {
    ScopedEnv wait("YOWLPAD_LOCK_WAIT", "60");
    const auto original = sounds('A');
    const std::string wavFirst = wav('x', 1800), wavSecond = wav('y', 900);

    std::map<std::string, int> seen;
    for (int attempt = 0; attempt < 50; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        TempDir d;
        const std::string folder = d.mkdir("fastfile");
        const std::string ffl = d.write("fastfile/SND01.ffl", rfflBytes(original));
        const auto [r1, r2] = together({"import", ffl, "4", d.write("in/first.wav", wavFirst)},
                                       {"import", ffl, "15", d.write("in/second.wav", wavSecond)});
        ASSERT_TRUE(doneOrRefused(r1, folder)) << r1.exitCode << ": " << r1.err;
        ASSERT_TRUE(doneOrRefused(r2, folder)) << r2.exitCode << ": " << r2.err;
        ASSERT_TRUE(r1.exitCode == 0 || r2.exitCode == 0) << "both were refused: " << r1.err << r2.err;
        ++seen[std::to_string(r1.exitCode) + "," + std::to_string(r2.exitCode)];

        // Read as the game reads it: every import that said it was done is in the file.
        const auto game = readByTable(files::readWholeFile(ffl));
        ASSERT_TRUE(game) << "the game cannot read the file by its table";
        ASSERT_EQ(game->size(), original.size());
        for (std::size_t i = 0; i < original.size(); ++i) {
            std::string want = original[i].data;
            if (i == 4 && r1.exitCode == 0) want = wavFirst;
            if (i == 15 && r2.exitCode == 0) want = wavSecond;
            ASSERT_EQ((*game)[i].name, original[i].internalName);
            ASSERT_TRUE((*game)[i].data == want)
                << "sound " << i << " is not what the imports (exit " << r1.exitCode << " and " << r2.exitCode << ") leave";
        }
        EXPECT_TRUE(files::readWholeFile(d.file("fastfile/SND01.bak")) == rfflBytes(original)) << "the backup";
        EXPECT_EQ(files::listDir(folder), (std::vector<std::string>{"SND01.bak", "SND01.ffl"}));
    }
    for (const auto& [exits, times] : seen) RecordProperty("exits " + exits, times);
}

TEST(TwoWriters, AHeldFolderRefusesEveryWriterAndTheReleasedOneWrites) {
    ScopedEnv wait("YOWLPAD_LOCK_WAIT", "0.5");
    for (const WritingCommand& command : writingCommands()) {
        SCOPED_TRACE(command.what);
        TempDir d;
        const std::vector<std::string> args = command.prepare(d);
        const std::string folder = d.file("fastfile");
        const auto before = snapshotTree(d.path(), true);

        HeldFolder other(folder);
        const CliRun refused = runCli(args);
        EXPECT_EQ(refused.exitCode, kRefused) << refused.err;
        EXPECT_NE(refused.err.find(folder + kBusy), std::string::npos) << refused.err;
        EXPECT_TRUE(snapshotTree(d.path(), true) == before) << "the refused command wrote something";

        other.release();
        const CliRun written = runCli(args);
        EXPECT_EQ(written.exitCode, 0) << written.err;
        EXPECT_TRUE(snapshotTree(d.path(), true) != before) << "the released command wrote nothing";
        EXPECT_EQ(files::listDir(folder), command.leaves);
    }
}

TEST(TwoWriters, ASecondWriterWaitsForTheFolderAndThenWrites) {
    ScopedEnv wait("YOWLPAD_LOCK_WAIT", "60");
    TempDir d;
    const auto original = sounds('A');
    const std::string folder = d.mkdir("fastfile");
    const std::string ffl = d.write("fastfile/SND01.ffl", rfflBytes(original));
    const std::string newWav = wav('z', 700);
    const std::vector<std::string> args = {"import", ffl, "7", d.write("in/new.wav", newWav)};

    HeldFolder other(folder);
    CliRun r;
    std::thread waiting([&] { r = runCli(args); });
    // Long past the time the import takes on its own: it can only be waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(files::listDir(folder), std::vector<std::string>{"SND01.ffl"}) << "the import wrote while the folder was held";
    EXPECT_TRUE(files::readWholeFile(ffl) == rfflBytes(original));
    other.release();
    waiting.join();

    EXPECT_EQ(r.exitCode, 0) << r.err;
    auto after = original;
    after[7].data = newWav;
    EXPECT_TRUE(files::readWholeFile(ffl) == rfflBytes(after));
    EXPECT_EQ(files::listDir(folder), (std::vector<std::string>{"SND01.bak", "SND01.ffl"}));
}
