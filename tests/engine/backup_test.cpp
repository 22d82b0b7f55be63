/*
 * Tests backing up a fast file as a .bak beside it and restoring it again. Backups are made once,
 * take the case of the shown name, and only a regular file or a link to one counts as an existing
 * backup; a failed copy asks whether to go on. Restores replace the fast file and delete the
 * backup, and refuse empty selections, unreadable backups and backups that are not whole fast
 * files. faults::failStep makes the k-th I/O step fail, which lets the tests fail each step in
 * turn and check that nothing is left half-done.
 */
#include "sound/backup.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>

using namespace yp;
using namespace yp::test;
using backup::BackupOutcome;
using backup::RestoreOutcome;

namespace {

// Keeps the result along with every log line and every question asked, in order.
struct Backup {
    backup::BackupResult result;
    std::vector<std::string> log;
    std::vector<std::string> questions;
};

// The question callback records each question and always gives the same answer, answerYes.
Backup runBackup(const std::string& ffl, const std::string& shown, const std::string& dir, bool answerYes = false) {
    Backup b;
    b.result = backup::backupFastFile(
        ffl, shown, dir, [&](const std::string& line) { b.log.push_back(line); },
        [&](const std::string& q) {
            b.questions.push_back(q);
            return answerYes;
        });
    return b;
}

// A whole fast file of one sound of `dataBytes` bytes: what a restore accepts as a backup.
std::string fastFile(std::uint32_t dataBytes) {
    // A header and one WAV with dataBytes bytes of samples.
    return rfflBytes({{"sound\\A\\a.wav", wavBytes(22050, 1, 16, dataBytes)}});
}

} // namespace

TEST(Backup, NamesKeepTheCaseOfTheShownName) {
    struct Case { const char* shown; const char* backup; const char* restored; };
    // The last extension, whatever it is, becomes .bak and the base keeps its case; restoring
    // always gives a lower-case .ffl, so "odd.xyz" becomes "odd.bak" and then "odd.ffl".
    for (const Case c : {Case{"SND12.FFL", "SND12.bak", "SND12.ffl"}, Case{"Common.ffl", "Common.bak", "Common.ffl"},
                         Case{"a.b.ffl", "a.b.bak", "a.b.ffl"}, Case{"odd.xyz", "odd.bak", "odd.ffl"}}) {
        EXPECT_EQ(backup::backupName(c.shown), c.backup) << c.shown;
        EXPECT_EQ(backup::restoredName(c.backup), c.restored) << c.backup;
    }
    // The folder part of the shown name is dropped.
    EXPECT_EQ(backup::backupName("/some/folder/SND12.FFL"), "SND12.bak");
}

TEST(Backup, MadeOnceAndNeverOverwritten) {
    TempDir d;
    const std::string dir = d.mkdir("fastfile");
    const std::string ffl = d.write("fastfile/SND12.FFL", "first content");

    const Backup made = runBackup(ffl, "Snd12.ffl", dir);
    EXPECT_EQ(made.result.outcome, BackupOutcome::Made);
    // The log names the fast file as it is on disk, while the backup takes its name from the shown
    // "Snd12.ffl".
    EXPECT_EQ(made.log, std::vector<std::string>{"SND12.FFL Backed Up"});
    EXPECT_EQ(d.read("fastfile/Snd12.bak"), "first content");

    d.write("fastfile/SND12.FFL", "second content");
    // A backup whose name differs only in case is the same backup.
    const Backup again = runBackup(ffl, "SND12.FFL", dir);
    EXPECT_EQ(again.result.outcome, BackupOutcome::Exists);
    EXPECT_EQ(again.result.backupPath, d.file("fastfile/Snd12.bak"));
    EXPECT_EQ(again.log, std::vector<std::string>{"Backup SND12.bak Exists"});
    EXPECT_EQ(d.read("fastfile/Snd12.bak"), "first content");
    EXPECT_TRUE(again.questions.empty());
    EXPECT_EQ(files::listDir(dir), (std::vector<std::string>{"SND12.FFL", "Snd12.bak"}));
}

TEST(Backup, FailedCopyAsksWhetherToGoOn) {
    struct Case { int failingStep; bool answer; BackupOutcome outcome; };
    // Step 1 creates the backup file, step 2 writes its first block.
    for (const Case c : {Case{1, true, BackupOutcome::FailedGoOn}, Case{1, false, BackupOutcome::FailedAbandoned},
                         Case{2, false, BackupOutcome::FailedAbandoned}}) {
        SCOPED_TRACE(c.failingStep);
        TempDir d;
        const std::string dir = d.mkdir("fastfile");
        const std::string ffl = d.write("fastfile/SND12.FFL", "content");
        // Disarmed straight after the run, so the file reads in the checks below do not fail.
        faults::failStep(c.failingStep);
        const Backup b = runBackup(ffl, "SND12.FFL", dir, c.answer);
        faults::disarm();
        EXPECT_EQ(b.result.outcome, c.outcome);
        EXPECT_EQ(b.result.goOn(), c.answer);
        EXPECT_EQ(b.questions, std::vector<std::string>{"Cannot Backup SND12.FFL Proceed?"});
        EXPECT_TRUE(b.log.empty());
        // Failing at the first block still removes the backup file already created.
        EXPECT_EQ(files::listDir(dir), std::vector<std::string>{"SND12.FFL"}) << "partial backup left";
    }
}

TEST(Backup, OnlyAFileOfTheBackupNameCountsAsABackup) {
    enum class Kind { File, LinkToFile, Folder, FolderOtherCase, DanglingLink };
    struct Case { const char* name; Kind kind; bool counts; };
    for (const Case c : {Case{"a file", Kind::File, true}, Case{"a link to a file", Kind::LinkToFile, true},
                         Case{"a folder", Kind::Folder, false}, Case{"a folder, other case", Kind::FolderOtherCase, false},
                         Case{"a link to nothing", Kind::DanglingLink, false}}) {
        SCOPED_TRACE(c.name);
        TempDir d;
        const std::string dir = d.mkdir("fastfile");
        const std::string ffl = d.write("fastfile/SND12.FFL", "content");
        const std::string elsewhere = d.write("kept/old.bak", "old backup");
        std::string bak = "SND12.bak";
        switch (c.kind) {
        case Kind::File: d.write("fastfile/SND12.bak", "old backup"); break;
        case Kind::LinkToFile: std::filesystem::create_symlink(elsewhere, d.file("fastfile/SND12.bak")); break;
        case Kind::Folder: d.mkdir("fastfile/SND12.bak"); break;
        // A folder whose name matches only when case is ignored still blocks the backup and does
        // not count as one.
        case Kind::FolderOtherCase: bak = "snd12.BAK"; d.mkdir("fastfile/snd12.BAK"); break;
        case Kind::DanglingLink: std::filesystem::create_symlink(d.file("gone.ffl"), d.file("fastfile/SND12.bak")); break;
        }
        // Both answers are tried on the same folder, which works only because a failed or existing
        // backup changes nothing.
        for (const bool answer : {false, true}) {
            const Backup b = runBackup(ffl, "SND12.FFL", dir, answer);
            if (c.counts) {
                EXPECT_EQ(b.result.outcome, BackupOutcome::Exists);
                EXPECT_EQ(b.log, std::vector<std::string>{"Backup SND12.bak Exists"});
                EXPECT_TRUE(b.questions.empty());
            } else {
                EXPECT_EQ(b.result.outcome, answer ? BackupOutcome::FailedGoOn : BackupOutcome::FailedAbandoned);
                EXPECT_EQ(b.result.goOn(), answer);
                EXPECT_EQ(b.questions, std::vector<std::string>{"Cannot Backup SND12.FFL Proceed?"});
                EXPECT_TRUE(b.log.empty());
            }
            // Whatever stood there is left as it was, and nothing is written through a link.
            EXPECT_EQ(files::listDir(dir), (std::vector<std::string>{"SND12.FFL", bak}));
            EXPECT_EQ(d.read("kept/old.bak"), "old backup");
            EXPECT_FALSE(files::exists(d.file("gone.ffl")));
            EXPECT_EQ(d.read("fastfile/SND12.FFL"), "content");
        }
    }
}

TEST(Backup, ListsBakFilesOfAnyCase) {
    TempDir d;
    const std::string dir = d.mkdir("fastfile");
    EXPECT_TRUE(backup::listBackups(dir).empty());
    for (const char* name : {"a.bak", "B.BAK", "c.ffl", "d.bak.txt", "ebak"}) d.write(std::string("fastfile/") + name, "x");
    d.mkdir("fastfile/folder.bak");
    // Only regular files ending in .bak, in any case, are listed, in byte order, so "B.BAK" comes
    // before "a.bak"; a folder named .bak is left out.
    EXPECT_EQ(backup::listBackups(dir), (std::vector<std::string>{"B.BAK", "a.bak"}));
    // A missing folder throws instead of giving an empty list.
    EXPECT_THROW(backup::listBackups(d.file("missing")), IoError);
}

TEST(Restore, PutsTheBackupBackAndDeletesIt) {
    struct Case {
        const char* what;
        const char* existing;  // the fast file already there, or nullptr
        const char* backup;
        const char* restoredFile;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"over a fast file named in upper case", "SND12.FFL", "SND12.bak", "SND12.FFL", "SND12.ffl Restored!"},
        {"backup named in upper case", "Common.ffl", "COMMON.BAK", "Common.ffl", "COMMON.ffl Restored!"},
        {"fast file gone", nullptr, "SND12.bak", "SND12.ffl", "SND12.ffl Restored!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        const std::string dir = d.mkdir("fastfile");
        // Common.ffl is built in the COMMON format, since a restore accepts only a whole fast file
        // of the right kind.
        const bool common = std::string(c.restoredFile) == "Common.ffl";
        const std::string asItWas = common ? commonBytes({{"a.wav", wavBytes(22050, 1, 16, 100)}}) : fastFile(100);
        if (c.existing) d.write(std::string("fastfile/") + c.existing, "imported since");
        const std::string bak = d.write(std::string("fastfile/") + c.backup, asItWas);
        // OTHER.bak must survive: only the restored backup is deleted.
        d.write("fastfile/OTHER.bak", "another");

        const auto r = backup::restoreBackup(bak, dir);
        EXPECT_EQ(r.outcome, RestoreOutcome::Restored);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.restoredPath, d.file(std::string("fastfile/") + c.restoredFile));
        EXPECT_EQ(d.read(std::string("fastfile/") + c.restoredFile), asItWas);
        EXPECT_EQ(backup::listBackups(dir), std::vector<std::string>{"OTHER.bak"});
        std::vector<std::string> left = {"OTHER.bak", c.restoredFile};
        // listDir gives sorted names, so the expected list is sorted too.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(files::listDir(dir), left);
    }
}

TEST(Restore, RefusalsAndFailuresChangeNothing) {
    TempDir d;
    const std::string dir = d.mkdir("fastfile");
    d.write("fastfile/SND12.FFL", "current");

    // An empty path is a result, not an exception.
    const auto none = backup::restoreBackup("", dir);
    EXPECT_EQ(none.outcome, RestoreOutcome::NoneSelected);
    EXPECT_EQ(none.message, "No Backup Selected");

    // The box's text is the program's; the system's description of the failed copy is kept
    // inside it as its cause.
    try {
        // A backup that is not there is refused, with the failed open kept as the nested cause.
        backup::restoreBackup(d.file("fastfile/SND12.bak"), dir);
        ADD_FAILURE() << "a missing backup was restored";
    } catch (const Refused& e) {
        EXPECT_STREQ(e.what(), "Error Couldnt Restore..Possible Cause DiskFull?");
        try {
            std::rethrow_if_nested(e);
            ADD_FAILURE() << "no cause";
        } catch (const IoError& cause) {
            EXPECT_EQ(cause.path, d.file("fastfile/SND12.bak"));
            EXPECT_EQ(cause.operation, "open");
        }
    }
    EXPECT_EQ(d.read("fastfile/SND12.FFL"), "current");
    EXPECT_EQ(files::listDir(dir), std::vector<std::string>{"SND12.FFL"});
}

TEST(Restore, BackupRestoresIntoTheFastFileFolderFromElsewhere) {
    TempDir d;
    const std::string dir = d.mkdir("game/fastfile");
    const std::string bak = d.write("kept/SND12.bak", fastFile(10));
    const auto r = backup::restoreBackup(bak, dir);
    EXPECT_EQ(r.outcome, RestoreOutcome::Restored);
    // Restored into the given folder under a lower-case .ffl name, and the backup is deleted from
    // its own folder.
    EXPECT_EQ(d.read("game/fastfile/SND12.ffl"), fastFile(10));
    EXPECT_TRUE(files::listDir(d.file("kept")).empty());
}

// Whichever step of a restore fails, the fast file holds either its old content or the whole
// backup, never a mix, and no temporary file is left; a failed copy keeps the backup.
TEST(Restore, AFailureAtAnyStepLeavesTheOldFileOrTheBackup) {
    TempDir d;
    const std::string dir = d.mkdir("fastfile");
    // 3 MiB of old content and a backup of about 5 MiB, so the copy takes several blocks and
    // failures can fall in the middle of it.
    const std::string oldContent(3 << 20, 'o');
    const std::string backupContent = fastFile((5 << 20) + 7);
    bool sawOld = false, sawRestored = false;
    // Step k fails on pass k; once a pass has fewer steps than k, the fault never fired, the
    // restore ran through, and the loop ends.
    for (int k = 1;; ++k) {
        ASSERT_LT(k, 100) << "the restore never ran through";
        // Each pass starts from the same two files.
        for (const auto& name : files::listDir(dir)) files::removeFile(files::join(dir, name));
        d.write("fastfile/SND12.FFL", oldContent);
        const std::string bak = d.write("fastfile/SND12.bak", backupContent);

        faults::failStep(k);
        std::optional<backup::RestoreResult> r;
        bool kept = false;
        try {
            // The callback hears of a failed deletion of the backup, which still counts as
            // Restored.
            r = backup::restoreBackup(bak, dir, [&](const IoError&) { kept = true; });
        } catch (const Refused&) {
            // The copy failed: checked below.
        }
        const bool reached = faults::stepsSeen() >= k;
        faults::disarm();

        const std::string now = d.read("fastfile/SND12.FFL");
        EXPECT_TRUE(now == oldContent || now == backupContent) << "step " << k;
        sawOld |= now == oldContent;
        sawRestored |= now == backupContent;
        const auto names = files::listDir(dir);
        // No result means Refused was thrown: the old content and both files remain.
        if (!r) {
            EXPECT_TRUE(now == oldContent) << "step " << k;
            EXPECT_EQ(names, (std::vector<std::string>{"SND12.FFL", "SND12.bak"})) << "step " << k;
        } else {
            EXPECT_EQ(r->outcome, RestoreOutcome::Restored);
            EXPECT_TRUE(now == backupContent) << "step " << k;
            // Only a failed delete of the backup leaves it behind.
            EXPECT_EQ(names.size(), kept ? 2u : 1u) << "step " << k;
        }
        if (!reached) {
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->outcome, RestoreOutcome::Restored);
            EXPECT_FALSE(kept);
            break;
        }
    }
    // Across all steps, at least one failure must keep the old file and at least one pass must
    // restore the backup.
    EXPECT_TRUE(sawOld && sawRestored);
}

// A backup cut short (as a copy killed half-way left it) or one that is no fast file at all is
// never put over the fast file: the restore says why, and both files stay as they are.
TEST(Restore, ABackupThatIsNotWholeIsRefused) {
    // Two sounds, so that a cut at 60% of the bytes lands inside the second one.
    const std::string whole = rfflBytes({{"sound\\A\\a.wav", wavBytes(22050, 1, 16, 4000)},
                                         {"sound\\A\\b.wav", wavBytes(22050, 1, 16, 6000)}});
    const std::string common = commonBytes({{"a.wav", wavBytes(22050, 1, 16, 4000)}, {"b.wav", wavBytes(22050, 1, 16, 6000)}});
    struct Case {
        const char* what;
        const char* backup;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"cut in the second sound", "SND12.bak", whole.substr(0, whole.size() * 6 / 10)},
        {"cut in the entry table", "SND12.bak", whole.substr(0, 30)},
        {"cut before its last sound ends", "SND12.bak", whole.substr(0, whole.size() - 1)},
        {"no fast file at all", "SND12.bak", "not a fast file"},
        {"COMMON.FFL cut in its second sound", "Common.bak", common.substr(0, common.size() - 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        const std::string dir = d.mkdir("fastfile");
        const std::string target = std::string(c.backup) == "Common.bak" ? "fastfile/COMMON.FFL" : "fastfile/SND12.FFL";
        d.write(target, "imported since");
        const std::string bak = d.write(std::string("fastfile/") + c.backup, c.bytes);
        try {
            backup::restoreBackup(bak, dir);
            ADD_FAILURE() << "restored";
        } catch (const Refused& e) {
            // Only the part of the message naming the backup and the reason is checked.
            EXPECT_NE(std::string(e.what()).find(std::string(c.backup) + " is not a whole fast file"), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(d.read(target), "imported since");
        EXPECT_EQ(d.read(std::string("fastfile/") + c.backup), c.bytes);
        // The fast file and the backup are the only files, so no temporary file is left.
        EXPECT_EQ(files::listDir(dir).size(), 2u);
    }
}
