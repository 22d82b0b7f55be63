// The operations that write a user's file, failing at every step: a disk that fills up at
// the n-th write, a folder that takes no new file, a file that vanishes between the steps.
// Each must leave the old file byte-identical or the new one whole, leave no temporary file
// behind, and report the system's own description of what went wrong.

#include "editor/document.hpp"
#include "editor/writer.hpp"
#include "fastfile/catalogue.hpp"
#include "platform/files.hpp"
#include "skin/skinfile.hpp"
#include "sound/backup.hpp"
#include "sound/extract.hpp"
#include "tests/support/clirun.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/readonlyfolder.hpp"
#include "tests/support/systemtext.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <unistd.h>
#include <functional>
#include <system_error>

using namespace yp;
using namespace yp::test;

namespace {

// One operation that writes `target`: what the target holds before and once it succeeded.
struct WritingOperation {
    const char* what;
    std::string target;                      // relative to the scene
    std::string before;                      // "" with `absent`: the target does not exist yet
    bool absent;
    std::function<std::string(TempDir&)> prepare;  // writes the inputs; returns the expected result
    std::function<void(TempDir&)> run;             // throws IoError on failure
};

std::vector<WritingOperation> writingOperations() {
    const std::string ffl = rfflBytes({{"sound\\Env\\X\\a.wav", wavBytes(8000, 1, 8, 3000)},
                                       {"sound\\Env\\X\\b.wav", wavBytes(22050, 2, 16, 70000)}});
    const auto soundOf = [ffl](TempDir& d) {
        const auto pos = ffl.rfind("RIFF");
        d.write("fastfile/SND12.ffl", ffl);
        return ffl.substr(pos);
    };
    const auto extractLast = [ffl](TempDir& d) {
        const auto pos = ffl.rfind("RIFF");
        extract::extractSound(d.file("fastfile/SND12.ffl"), std::int64_t(pos), std::int64_t(ffl.size() - pos),
                              d.file("out/b.wav"));
    };
    const std::string catalogue = "graphics\\Env\\X;g.ffl\r\nsound\\Env\\A;a.ffl\r\n";
    return {
        {"extract to a new file", "out/b.wav", "", true, soundOf, extractLast},
        {"extract over an existing file", "out/b.wav", "an older extract", false, soundOf, extractLast},
        {"currentskin.cfg", "currentskin.cfg", "default\r\n", false,
         [](TempDir&) { return std::string("Hostile\r\n"); },
         [](TempDir& d) { writeCurrentSkin(d.path(), "Hostile"); }},
        {"catalogue line added", "fastfile/FFINFO.TXT", catalogue, false,
         [catalogue](TempDir&) { return catalogue + "sound\\Env\\B;b.ffl\r\n"; },
         [](TempDir& d) { WriteCatalogueLine(d.file("fastfile"), "sound\\Env\\B", "b.ffl", -1); }},
        {"catalogue line replaced", "fastfile/FFINFO.TXT", catalogue, false,
         [](TempDir&) { return std::string("graphics\\Env\\X;g.ffl\r\nsound\\Env\\B;a.ffl\r\n"); },
         [](TempDir& d) { WriteCatalogueLine(d.file("fastfile"), "sound\\Env\\B", "a.ffl", 1); }},
    };
}

// Every file of the scene's folders that hold a target, by name.
std::vector<std::string> folderNames(const TempDir& d, const std::string& target) {
    return files::listDir(files::parentDir(d.file(target)));
}

// A fast-file folder with a fast file, its backup and the catalogue, and a WAV beside it.
void writeScene(const TempDir& d, const std::string& ffl) {
    d.write("fastfile/SND12.ffl", ffl);
    d.write("fastfile/SND12.bak", ffl + "older");
    d.write("fastfile/FFINFO.TXT", "sound\\Env\\X;SND12.ffl\r\n");
    d.write("roar.wav", wavBytes(22050, 1, 16, 100));
}

} // namespace

// A full disk at step n = 1, 2, ... until the operation runs through.
TEST(HostileFaults, DiskFullAtEveryStepKeepsTheOldFileOrWritesTheNewWhole) {
    for (const WritingOperation& op : writingOperations()) {
        SCOPED_TRACE(op.what);
        int failures = 0;
        for (int n = 1;; ++n) {
            ASSERT_LT(n, 200) << "never ran through";
            TempDir d;
            d.mkdir("fastfile");
            d.mkdir("out");
            const std::string expected = op.prepare(d);
            if (!op.absent) d.write(op.target, op.before);
            const auto namesBefore = folderNames(d, op.target);

            faults::failStep(n);
            std::optional<IoError> error;
            try {
                op.run(d);
            } catch (const IoError& e) {
                error = e;
            }
            const bool reached = faults::stepsSeen() >= n;
            faults::disarm();

            if (!error) {
                EXPECT_FALSE(reached) << "step " << n << " failed but the operation said nothing";
                EXPECT_EQ(d.read(op.target), expected);
                EXPECT_GT(failures, 0);
                break;
            }
            ++failures;
            EXPECT_EQ(error->message, systemText(ENOSPC)) << "step " << n;
            EXPECT_FALSE(error->path.empty()) << "step " << n;
            if (op.absent) {
                EXPECT_FALSE(files::exists(d.file(op.target))) << "step " << n << ": partial file left";
            } else {
                EXPECT_EQ(d.read(op.target), op.before) << "step " << n;
            }
            EXPECT_EQ(folderNames(d, op.target), namesBefore) << "step " << n << ": temporary file left";
        }
    }
}

// A folder that takes no new file: the operation fails with the system's description and the
// file in it stays as it was.
TEST(HostileFaults, ReadOnlyFolderChangesNothing) {
    for (const WritingOperation& op : writingOperations()) {
        SCOPED_TRACE(op.what);
        TempDir d;
        d.mkdir("fastfile");
        d.mkdir("out");
        op.prepare(d);
        if (!op.absent) d.write(op.target, op.before);
        const auto namesBefore = folderNames(d, op.target);
        ReadOnlyFolder guard(files::parentDir(d.file(op.target)));
        if (!guard.effective()) GTEST_SKIP() << "this process writes into any folder (root with neither chattr nor a way to put its capabilities aside)";
        try {
            op.run(d);
            ADD_FAILURE() << "wrote into a read-only folder";
        } catch (const IoError& e) {
            EXPECT_TRUE(e.message == systemText(EACCES) || e.message == systemText(EPERM)) << e.message;
        }
        if (op.absent) {
            EXPECT_FALSE(files::exists(d.file(op.target)));
        } else {
            EXPECT_EQ(d.read(op.target), op.before);
        }
        EXPECT_EQ(folderNames(d, op.target), namesBefore);
    }
}

// The command-line front ends in a read-only fast-file folder: import, restore, the editor's
// save and registration all fail with exit 4 and the system's description, and every file
// stays as it was.
TEST(HostileFaults, ReadOnlyFastFileFolderThroughTheCommands) {
    const std::string ffl = rfflBytes({{"sound\\Env\\X\\a.wav", wavBytes(8000, 1, 8, 40)}});
    struct Case {
        const char* what;
        std::function<std::vector<std::string>(TempDir&)> args;
    };
    const std::vector<Case> cases = {
        {"import", [](TempDir& d) { return std::vector<std::string>{"import", d.file("fastfile/SND12.ffl"), "0", d.file("roar.wav"), "--yes"}; }},
        {"restore", [](TempDir& d) { return std::vector<std::string>{"restore", d.file("fastfile/SND12.bak")}; }},
        {"build over a fast file", [](TempDir& d) { return std::vector<std::string>{"build", d.file("fastfile/SND12.ffl"), d.file("roar.wav")}; }},
        {"register", [](TempDir& d) { return std::vector<std::string>{"register", d.file("fastfile/SND12.ffl"), "--path", "sound\\Env\\New", "--yes"}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        writeScene(d, ffl);
        const auto names = files::listDir(d.file("fastfile"));
        ReadOnlyFolder guard(d.file("fastfile"));
        if (!guard.effective()) GTEST_SKIP() << "this process writes into any folder (root with neither chattr nor a way to put its capabilities aside)";
        const CliRun r = runCli(c.args(d));
        EXPECT_EQ(r.exitCode, 4) << r.err;
        EXPECT_TRUE(r.err.find(systemText(EACCES)) != std::string::npos ||
                    r.err.find(systemText(EPERM)) != std::string::npos)
            << r.err;
        EXPECT_EQ(files::listDir(d.file("fastfile")), names);
        EXPECT_EQ(d.read("fastfile/SND12.ffl"), ffl);
        EXPECT_EQ(d.read("fastfile/SND12.bak"), ffl + "older");
        EXPECT_EQ(d.read("fastfile/FFINFO.TXT"), "sound\\Env\\X;SND12.ffl\r\n");
    }
}

// A file or folder that goes away between two steps of an operation, removed at each mutating
// step in turn (n = 1, 2, ... until the operation runs through before step n): what the
// operation had open it still reads whole; what it must open or write after the removal fails
// with the system's description, and nothing is left half-written.
TEST(HostileFaults, FileVanishingBetweenStepsIsReported) {
    const std::string sound = wavBytes(8000, 1, 8, 40);
    const std::string ffl = rfflBytes({{"sound\\Env\\X\\a.wav", sound}});
    const std::string second = wavBytes(11025, 1, 16, 3000);
    struct Case {
        const char* what;
        std::function<void(TempDir&)> vanish;
        // Runs the operation once; checks its outcome, knowing whether `vanish` ran before the
        // end, and returns whether it failed for the vanished file.
        std::function<bool(TempDir&, const bool& removed)> attempt;
        bool canSucceed;  // a removal after the last open leaves the operation whole
        bool canFail;
    };
    const auto enoent = [](const IoError& e) { EXPECT_EQ(e.message, systemText(ENOENT)) << e.what(); };
    const std::vector<Case> cases = {
        {"the fast file, while its sound is extracted",
         [](TempDir& d) { ::unlink(d.file("fastfile/SND12.ffl").c_str()); },
         [&](TempDir& d, const bool&) {  // the fast file is open already
             extract::extractSound(d.file("fastfile/SND12.ffl"), std::int64_t(ffl.size() - sound.size()),
                                   std::int64_t(sound.size()), d.file("out/a.wav"));
             EXPECT_EQ(d.read("out/a.wav"), sound) << "the open fast file no longer read whole";
             return false;
         },
         true, false},
        {"the folder extracted into, while the sound is written",
         [](TempDir& d) { std::filesystem::remove_all(d.file("out")); },
         [&](TempDir& d, const bool& removed) {
             try {
                 extract::extractSound(d.file("fastfile/SND12.ffl"), std::int64_t(ffl.size() - sound.size()),
                                       std::int64_t(sound.size()), d.file("out/a.wav"));
                 EXPECT_FALSE(removed) << "no error";
                 EXPECT_EQ(d.read("out/a.wav"), sound);
                 return false;
             } catch (const IoError& e) {
                 EXPECT_TRUE(removed) << e.what();
                 enoent(e);
             }
             EXPECT_FALSE(files::exists(d.file("out")));
             EXPECT_EQ(d.read("fastfile/SND12.ffl"), ffl);
             return true;
         },
         false, true},
        {"the backup, while it is restored",
         [](TempDir& d) { ::unlink(d.file("fastfile/SND12.bak").c_str()); },
         [&](TempDir& d, const bool& removed) {
             std::optional<IoError> kept;
             EXPECT_NO_THROW(backup::restoreBackup(d.file("fastfile/SND12.bak"), d.file("fastfile"),
                                                   [&](const IoError& e) { kept = e; }));
             EXPECT_EQ(d.read("fastfile/SND12.ffl"), ffl + "older") << "the open backup no longer read whole";
             // A backup already gone cannot be removed: the restore says so.
             EXPECT_EQ(kept.has_value(), removed);
             if (kept) enoent(*kept);
             EXPECT_EQ(files::listDir(d.file("fastfile")), (std::vector<std::string>{"FFINFO.TXT", "SND12.ffl"}));
             return false;
         },
         true, false},
        {"the document's second WAV, while the document is saved",
         [](TempDir& d) { ::unlink(d.file("wavs/second.wav").c_str()); },
         [&](TempDir& d, const bool& removed) {
             EditorDocument doc;
             doc.addWavRow(d.file("roar.wav"));
             doc.addWavRow(d.file("wavs/second.wav"));
             try {
                 WriteFastFile(doc.rows, doc.currentFileName, d.file("out/new.ffl"));
             } catch (const IoError& e) {
                 EXPECT_TRUE(removed) << e.what();
                 enoent(e);
                 EXPECT_TRUE(files::listDir(d.file("out")).empty()) << "wrote something";
                 return true;
             }
             EXPECT_EQ(d.read("out/new.ffl"), rfflBytes({{"sound\\Env\\MyLevel\\roar.wav", d.read("roar.wav")},
                                                          {"sound\\Env\\MyLevel\\second.wav", second}}));
             return false;
         },
         true, true},
    };
    const auto scene = [&](TempDir& d) {
        writeScene(d, ffl);
        d.write("wavs/second.wav", second);
        d.mkdir("out");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool failed = false, succeeded = false;
        for (int n = 1;; ++n) {
            ASSERT_LT(n, 200) << "never ran through";
            SCOPED_TRACE("removed before step " + std::to_string(n));
            TempDir d;
            scene(d);
            bool removed = false;
            faults::atStep(n, [&] {
                removed = true;
                c.vanish(d);
            });
            const bool failedNow = c.attempt(d, removed);
            faults::disarm();
            if (!removed) break;  // the operation ran through before step n
            (failedNow ? failed : succeeded) = true;
        }
        EXPECT_EQ(failed, c.canFail);
        EXPECT_EQ(succeeded, c.canSucceed);
    }
}
