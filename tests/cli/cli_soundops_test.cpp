/*
 * Runs the import, backups and restore commands through runCli on fast files in a TempDir,
 * checking exit codes, stderr logs and the files left behind. Import is checked for writing the
 * new bytes, backing up on first use and keeping that backup after, refusing bad sounds, WAVs and
 * graphics files, and asking about a backup it cannot make. The restore part follows one folder
 * through listing, restoring in place and into another folder, and the errors for a backup that is
 * gone, a file that is not a backup, or no name.
 */
#include "platform/files.hpp"
#include "tests/support/clirun.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>

using namespace yp;
using namespace yp::test;

namespace {

// Three WAVs with different rates and sizes, so each one is distinct in the rebuilt file.
std::vector<std::string> threeSounds() {
    return {wavBytes({.rate = 8000, .dataLength = 100, .fill = 'a'}),
            wavBytes({.rate = 11025, .dataLength = 700, .fill = 'b'}),
            wavBytes({.rate = 22050, .dataLength = 50, .fill = 'c'})};
}

std::string rfflWith(const std::vector<std::string>& sounds) {
    // Names the sounds s0.wav, s1.wav, s2.wav under sound\Env, so index 1 and name s1.wav select
    // the same sound.
    return rfflBytes(namedEntries(sounds, [](std::size_t i) { return "sound\\Env\\s" + std::to_string(i) + ".wav"; }));
}

} // namespace

TEST(CliSoundOps, ImportRebuildsTheFileAndLogsOnStderr) {
    const auto sounds = threeSounds();
    const std::string wavContent = wavBytes(16000, 1, 16, 3000);
    auto replaced = sounds;
    replaced[1] = wavContent;

    struct Case { const char* what; const char* sound; };
    // Selecting by index and by name must give the same result.
    for (const Case c : {Case{"by index", "1"}, Case{"by name", "s1.wav"}}) {
        SCOPED_TRACE(c.what);
        TempDir d;
        const std::string before = rfflWith(sounds);
        const std::string ffl = d.write("fastfile/SND12.FFL", before);
        const std::string wav = d.write("in/roar.wav", wavContent);

        const CliRun first = runCli({"import", ffl, c.sound, wav});
        EXPECT_EQ(first.exitCode, 0) << first.err;
        // The first import backs up before writing, so the backup line comes first.
        EXPECT_EQ(first.err, "SND12.FFL Backed Up\nImporting " + wav + " To Overwrite s1.wav In SND12.FFL\n");
        EXPECT_TRUE(d.read("fastfile/SND12.FFL") == rfflWith(replaced));
        // The backup holds the file as it was before this import.
        EXPECT_TRUE(d.read("fastfile/SND12.bak") == before);

        // Importing again reports the existing backup first, keeps it, and writes the same bytes,
        // so the file still matches a single import.
        const CliRun second = runCli({"import", ffl, c.sound, wav});
        EXPECT_EQ(second.exitCode, 0) << second.err;
        EXPECT_EQ(second.err.substr(0, second.err.find('\n')), "Backup SND12.bak Exists");
        EXPECT_TRUE(d.read("fastfile/SND12.FFL") == rfflWith(replaced));
        // Still exactly the file and its one backup.
        EXPECT_EQ(files::listDir(d.file("fastfile")), (std::vector<std::string>{"SND12.FFL", "SND12.bak"}));
    }
}

TEST(CliSoundOps, ImportIntoCommonFflAndIntoAnotherBackupFolder) {
    TempDir d;
    const std::string a = wavBytes(8000, 1, 8, 10), b = wavBytes(8000, 1, 8, 20), n = wavBytes(8000, 1, 8, 5);
    // b.wav carries an extra two-byte field in its record, which must survive the import.
    const std::string ffl = d.write("work/common.ffl", commonBytes({{"a.wav", a}, {"b.wav", b, std::string("\0\0", 2)}}));
    const std::string wav = d.write("n.WAV", n);
    const std::string dir = d.mkdir("game/fastfile");
    // The backup goes to --fastfile-dir, not beside the file being changed.
    const CliRun r = runCli({"import", ffl, "b.wav", wav, "--fastfile-dir", dir});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The backup log names the file in upper case.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "COMMON.FFL Backed Up");
    // The rebuilt file keeps a.wav and b.wav's extra field, swaps in n, and ends with two 0xFF
    // bytes after the records.
    EXPECT_TRUE(d.read("work/common.ffl") ==
                commonBytes({{"a.wav", a}, {"b.wav", n, std::string("\0\0", 2)}}) + std::string("\xFF\xFF"));
    // Saved as Common.bak in the backup folder, while work/ gains nothing.
    EXPECT_EQ(files::listDir(dir), std::vector<std::string>{"Common.bak"});
    EXPECT_EQ(files::listDir(d.file("work")), std::vector<std::string>{"common.ffl"});
}

TEST(CliSoundOps, ImportRefusalsAndErrorsLeaveTheFile) {
    const std::string before = rfflWith(threeSounds());
    struct Case {
        const char* what;
        std::string sound;
        std::string wavName; // written unless empty
        std::string wavArg;  // relative to the temp folder
        std::vector<std::string> extra;
        int exit;
        std::string err;     // stderr contains this
        // Whether SND12.bak exists afterwards: the backup comes after the sound is found but
        // before the WAV's extension and file are checked.
        bool backupMade;
    };
    const std::vector<Case> cases = {
        {"not a .wav", "0", "roar.wv", "roar.wv", {}, 3, "Select a WAV file!!\n", true},
        {"no extension", "0", "roar", "roar", {}, 3, "Select a WAV file!!\n", true},
        {"unknown sound", "nosuch.wav", "roar.wav", "roar.wav", {}, 3, "No sound nosuch.wav in ", false},
        {"index past the end", "3", "roar.wav", "roar.wav", {}, 3, "No sound 3 in ", false},
        {"missing WAV", "0", "", "none.wav", {}, 4, "No such file or directory", true},
        {"backup fails, answered No", "0", "roar.wav", "roar.wav", {"--fastfile-dir", "nowhere"}, 3,
         "Cannot Backup SND12.FFL Proceed? No", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        const std::string ffl = d.write("fastfile/SND12.FFL", before);
        if (!c.wavName.empty()) d.write(c.wavName, wavBytes(8000, 1, 8, 9));
        std::vector<std::string> args = {"import", ffl, c.sound, d.file(c.wavArg)};
        // Turns nowhere into a path inside the temp folder that is never created, so the backup
        // fails.
        for (const auto& e : c.extra) args.push_back(e == "nowhere" ? d.file("nowhere") : e);
        const CliRun r = runCli(args);
        EXPECT_EQ(r.exitCode, c.exit) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        // Whatever the exit, the fast file keeps its bytes.
        EXPECT_TRUE(d.read("fastfile/SND12.FFL") == before);
        std::vector<std::string> left = {"SND12.FFL"};
        if (c.backupMade) left.push_back("SND12.bak");
        EXPECT_EQ(files::listDir(d.file("fastfile")), left);
    }

    TempDir d;
    const std::string ffl = d.write("fastfile/SND12.FFL", before);
    const std::string wav = d.write("roar.wav", wavBytes(8000, 1, 8, 9));
    // --yes answers the failed backup, so the import goes ahead and changes the file.
    const CliRun yes = runCli({"import", ffl, "0", wav, "--fastfile-dir", d.file("nowhere"), "--yes"});
    EXPECT_EQ(yes.exitCode, 0) << yes.err;
    EXPECT_NE(yes.err.find("Cannot Backup SND12.FFL Proceed? Yes\n"), std::string::npos) << yes.err;
    EXPECT_FALSE(d.read("fastfile/SND12.FFL") == before);

    // A file built with kind 'g' is refused with exit 3 and exactly this message.
    const CliRun graphics = runCli({"import", d.write("g.ffl", rfflBytes({{"sound\\a.wav", wavBytes(8000, 1, 8, 4)}}, {.kind = 'g'})), "0", wav});
    EXPECT_EQ(graphics.exitCode, 3);
    EXPECT_EQ(graphics.err, "FFL SELECTED IS A GRAPHICS FFL!!!\n");
}

TEST(CliSoundOps, BackupsAndRestore) {
    TempDir d;
    const std::string dir = d.mkdir("fastfile");
    // Only a backup that lists as a whole fast file is restored.
    const std::string asItWas = rfflBytes({{"sound\\A\\a.wav", wavBytes(22050, 1, 16, 100)}});
    const std::string other = rfflBytes({{"sound\\B\\b.wav", wavBytes(22050, 1, 16, 200)}});
    // The current bytes need not form a fast file, since restore overwrites them.
    d.write("fastfile/SND12.FFL", "imported since");
    d.write("fastfile/SND12.bak", asItWas);
    // An upper-case .BAK and a text file test what backups lists.
    d.write("fastfile/OTHER.BAK", other);
    d.write("fastfile/notes.txt", "x");

    const CliRun list = runCli({"backups", dir});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    // Both backups are listed whatever the case of their extension; notes.txt and the .FFL are
    // left out.
    EXPECT_EQ(list.out, "OTHER.BAK\nSND12.bak\n");

    // Restore puts the backup's bytes back into SND12.FFL, and the backup no longer lists
    // afterwards.
    const CliRun restore = runCli({"restore", d.file("fastfile/SND12.bak")});
    EXPECT_EQ(restore.exitCode, 0) << restore.err;
    EXPECT_EQ(restore.out, "SND12.ffl Restored!\n");
    EXPECT_EQ(d.read("fastfile/SND12.FFL"), asItWas);
    EXPECT_EQ(runCli({"backups", dir}).out, "OTHER.BAK\n");

    // Into another folder, relative to where the command runs.
    const std::string game = d.mkdir("game/fastfile");
    // The bare name is resolved against the working directory given as runCli's second argument;
    // the restored file goes to --fastfile-dir as OTHER.ffl.
    const CliRun elsewhere = runCli({"restore", "OTHER.BAK", "--fastfile-dir", game}, dir);
    EXPECT_EQ(elsewhere.exitCode, 0) << elsewhere.err;
    EXPECT_EQ(d.read("game/fastfile/OTHER.ffl"), other);
    EXPECT_EQ(runCli({"backups", dir}).out, "");

    // The backup used above no longer exists, so restoring it fails with exit 4.
    const CliRun gone = runCli({"restore", d.file("fastfile/SND12.bak")});
    EXPECT_EQ(gone.exitCode, 4);
    EXPECT_EQ(gone.err.substr(0, gone.err.find('\n')), "Error Couldnt Restore..Possible Cause DiskFull?");

    // A file that is not a backup is refused with 3, and the restored file is left as it was.
    const CliRun notBackup = runCli({"restore", d.file("fastfile/SND12.FFL")});
    EXPECT_EQ(notBackup.exitCode, 3);
    EXPECT_EQ(d.read("fastfile/SND12.FFL"), asItWas);

    // An empty path gets its own refusal message.
    const CliRun none = runCli({"restore", ""});
    EXPECT_EQ(none.exitCode, 3);
    EXPECT_EQ(none.err, "No Backup Selected\n");

    // A backups folder that does not exist exits 4.
    EXPECT_EQ(runCli({"backups", d.file("missing")}).exitCode, 4);
}
