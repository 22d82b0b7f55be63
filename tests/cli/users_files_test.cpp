// The user's own files in the fast-file folder: a file the user named tmp.ffl (in any case) is
// theirs and no write of the program's may take its name; and a backup that is not a whole
// fast file, cut short by a crash, a full disk or a copy broken off, is never put back over
// the user's fast file.

#include "platform/files.hpp"
#include "tests/support/clirun.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/snapshot.hpp"
#include "tests/support/tempdir.hpp"
#include "tests/support/writingcommands.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace yp;
using namespace yp::test;

TEST(UsersFiles, FilesNamedTmpFflSurviveEveryWrite) {
    // Fast files of the user's own, one under each spelling of the name.
    const std::string lower = rfflBytes({{"sound\\Mine\\lower.wav", wavBytes(8000, 1, 8, 123)}});
    const std::string upper = rfflBytes({{"sound\\Mine\\upper.wav", wavBytes(8000, 1, 8, 321)}});
    for (const WritingCommand& command : writingCommands()) {
        SCOPED_TRACE(command.what);
        TempDir d;
        const std::vector<std::string> args = command.prepare(d);
        d.write("fastfile/tmp.ffl", lower);
        d.write("fastfile/TMP.FFL", upper);

        const CliRun r = runCli(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(d.read("fastfile/tmp.ffl") == lower) << "tmp.ffl is not as the user left it";
        EXPECT_TRUE(d.read("fastfile/TMP.FFL") == upper) << "TMP.FFL is not as the user left it";
        std::vector<std::string> leaves = command.leaves;
        leaves.insert(leaves.end(), {"TMP.FFL", "tmp.ffl"});
        std::sort(leaves.begin(), leaves.end());
        EXPECT_EQ(files::listDir(d.file("fastfile")), leaves);
    }
}

TEST(UsersFiles, ABackupThatIsNotAWholeFastFileIsNotRestored) {
    const RfflLayout sound = rfflLayout({{"sound\\Env\\a.wav", wavBytes(11025, 1, 8, 3000)},
                                         {"sound\\Env\\b.wav", wavBytes(22050, 1, 16, 5000)},
                                         {"sound\\Env\\c.wav", wavBytes(8000, 1, 8, 2000)}});
    const std::string common = commonBytes({{"a.wav", wavBytes(11025, 1, 8, 3000)}, {"b.wav", wavBytes(22050, 1, 16, 5000)}});
    struct Case {
        const char* what;
        std::string fastFile;  // name in the fast-file folder
        std::string backupName;
        std::string original;  // what the backup was cut from
        std::size_t kept;      // bytes of it the backup holds
    };
    const std::vector<Case> cases = {
        {"the first 60% of a sound fast file", "SND01.ffl", "SND01.bak", sound.bytes, sound.bytes.size() * 6 / 10},
        {"cut inside the entry table", "SND01.ffl", "SND01.bak", sound.bytes, std::size_t(sound.namePos[1]) + 3},
        {"the first 60% of COMMON.FFL", "COMMON.FFL", "Common.bak", common, common.size() * 6 / 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        d.write("fastfile/" + c.fastFile, "the fast file as the user has it now");
        const std::string backup = d.write("fastfile/" + c.backupName, c.original.substr(0, c.kept));
        const auto before = snapshotTree(d.path(), true);

        const CliRun r = runCli({"restore", backup});
        EXPECT_EQ(r.exitCode, 3) << r.err;
        EXPECT_NE(r.err.find(c.backupName), std::string::npos) << "the refusal does not name the backup: " << r.err;
        EXPECT_TRUE(snapshotTree(d.path(), true) == before) << "the refused restore changed the folder";
    }
}
