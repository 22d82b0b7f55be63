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
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <system_error>

using namespace yp;
using namespace yp::test;

namespace {

std::string systemText(int err) { return std::error_code(err, std::generic_category()).message(); }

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
         [](TempDir& d) { WriteCurrentSkin(d.path(), "Hostile"); }},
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
// save and registration all refuse with exit 1 and the system's description, and every file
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
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_TRUE(r.err.find(systemText(EACCES)) != std::string::npos ||
                    r.err.find(systemText(EPERM)) != std::string::npos)
            << r.err;
        EXPECT_EQ(files::listDir(d.file("fastfile")), names);
        EXPECT_EQ(d.read("fastfile/SND12.ffl"), ffl);
        EXPECT_EQ(d.read("fastfile/SND12.bak"), ffl + "older");
        EXPECT_EQ(d.read("fastfile/FFINFO.TXT"), "sound\\Env\\X;SND12.ffl\r\n");
    }
}

// A file that goes away between the steps of an operation: the operation reports it with the
// system's description and writes nothing.
TEST(HostileFaults, FileVanishingBetweenStepsIsReported) {
    const std::string ffl = rfflBytes({{"sound\\Env\\X\\a.wav", wavBytes(8000, 1, 8, 40)}});
    struct Case {
        const char* what;
        std::function<void(TempDir&)> run;  // removes a file between its own steps
    };
    const std::vector<Case> cases = {
        {"the fast file before its sound is extracted",
         [](TempDir& d) {
             File source(d.file("fastfile/SND12.ffl"), File::Mode::Read);
             const std::int64_t size = source.size();
             files::removeFile(d.file("fastfile/SND12.ffl"));
             extract::extractSound(d.file("fastfile/SND12.ffl"), 0, size, d.file("out/a.wav"));
         }},
        {"the backup before it is restored",
         [](TempDir& d) {
             const auto backups = backup::listBackups(d.file("fastfile"));
             files::removeFile(d.file("fastfile/" + backups.at(0)));
             const auto r = backup::restoreBackup(d.file("fastfile/" + backups.at(0)), d.file("fastfile"));
             if (r.error) throw *r.error;
         }},
        {"a WAV of the editor's document before it is saved",
         [](TempDir& d) {
             EditorDocument doc;
             doc.addWavRow(d.file("roar.wav"));
             files::removeFile(d.file("roar.wav"));
             WriteFastFile(doc.rows, doc.currentFileName, d.file("out/new.ffl"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        writeScene(d, ffl);
        d.mkdir("out");
        try {
            c.run(d);
            ADD_FAILURE() << "no error";
        } catch (const IoError& e) {
            EXPECT_EQ(e.message, systemText(ENOENT));
        }
        EXPECT_TRUE(files::listDir(d.file("out")).empty()) << "wrote something";
        if (files::exists(d.file("fastfile/SND12.ffl"))) {
            EXPECT_EQ(d.read("fastfile/SND12.ffl"), ffl);
        }
    }
}
