/*
 * Drives the command-line tool through runCli against fast files built in a TempDir, covering
 * diff, extract --all and apply of an extracted pack. Each test writes fast-file bytes with
 * rfflBytes or commonBytes, runs one or more commands, and checks exit code, stdout and stderr,
 * plus what is left on disk via snapshotTree, listDir or read. PackFixture gives the apply tests a
 * shared start: a three-sound file extracted to a pack whose first and last WAVs are then edited,
 * once as a sound fast file and once as COMMON.FFL. Diff and dry runs answer 0 or 1, refusals exit
 * 3 and failed reads 4.
 */
#include "platform/ascii.hpp"
#include "platform/files.hpp"
#include "tests/support/clirun.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/snapshot.hpp"
#include "tests/support/tempdir.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

using namespace yp;
using namespace yp::test;

namespace {

// Builds an 8-bit mono 11025 Hz WAV with dataLength data bytes made from fill; the lengths diff
// reports are the data length plus the 44-byte header, so wav(300, 'b') shows as 344.
std::string wav(std::uint32_t dataLength, char fill) {
    return wavBytes({.rate = 11025, .channels = 1, .bits = 8, .dataLength = dataLength, .fill = fill});
}

// The baseline sounds at indices 0 to 2 under sound\Env; their data sizes 100, 300 and 50 give the
// lengths 144, 344 and 94 seen in the expectations below.
std::vector<FflEntry> threeSounds() {
    return {{"sound\\Env\\drip.wav", wav(100, 'a')},
            {"sound\\Env\\roar.wav", wav(300, 'b')},
            {"sound\\Env\\hiss.wav", wav(50, 'c')}};
}

} // namespace

TEST(CliPack, DiffAgainstTheBackupListsEachDifference) {
    // Against the baseline, roar (index 1) grows to 500 bytes, hiss is dropped and a sound whose
    // name holds a tab and a percent sign is appended, so diff meets one change, one removal and
    // one addition.
    auto now = threeSounds();
    now[1].data = wav(500, 'n');
    now.erase(now.begin() + 2);
    now.push_back({"sound\\Env\\A\tB%.wav", wav(10, 'd')});

    TempDir d;
    const std::string ffl = d.write("fastfile/SND12.FFL", rfflBytes(now));
    // The backup differs from the fast file only in case (snd12.BAK beside SND12.FFL), and diff
    // still finds it without being told where it is.
    d.write("fastfile/snd12.BAK", rfflBytes(threeSounds()));
    // Columns are kind, index, internal name, length before, length after; the index is taken from
    // the side the sound exists on (after for added and changed, before for removed), a missing
    // side prints '-', and the tab and percent in the added name become %09 and %25 so a line
    // still splits cleanly on tabs.
    const std::string lines = "changed\t1\tsound\\Env\\roar.wav\t344\t544\n"
                              "added\t2\tsound\\Env\\A%09B%25.wav\t-\t54\n"
                              "removed\t2\tsound\\Env\\hiss.wav\t94\t-\n";

    const CliRun text = runCli({"diff", ffl});
    // Any difference makes diff exit 1 with empty stderr; no difference exits 0, as the runs
    // further down show.
    EXPECT_EQ(text.exitCode, 1) << text.err;
    EXPECT_EQ(text.out, lines);
    EXPECT_EQ(text.err, "");

    const CliRun json = runCli({"diff", ffl, "--json"});
    EXPECT_EQ(json.exitCode, 1) << json.err;
    // The JSON form splits each internal name at its last backslash into name and path, keeps the
    // name unescaped, and uses null where the text form prints '-'.
    EXPECT_EQ(nlohmann::json::parse(json.out), nlohmann::json::parse(R"([
        {"kind": "changed", "beforeIndex": 1, "afterIndex": 1, "name": "roar.wav", "path": "sound\\Env",
         "beforeLength": 344, "afterLength": 544},
        {"kind": "added", "beforeIndex": null, "afterIndex": 2, "name": "A\tB%.wav", "path": "sound\\Env",
         "beforeLength": null, "afterLength": 54},
        {"kind": "removed", "beforeIndex": 2, "afterIndex": null, "name": "hiss.wav", "path": "sound\\Env",
         "beforeLength": 94, "afterLength": null}])"));

    // The backup in another fast-file folder, and any file named on the command line.
    const std::string elsewhere = d.write("game/fastfile/SND12.bak", rfflBytes(now));
    // --fastfile-dir moves the search for the backup; the one there holds the current bytes, so
    // diff finds nothing, prints nothing and exits 0.
    const CliRun otherFolder = runCli({"diff", ffl, "--fastfile-dir", d.file("game/fastfile")});
    EXPECT_EQ(otherFolder.exitCode, 0) << otherFolder.err;
    EXPECT_EQ(otherFolder.out, "");
    // A second path names the backup directly and gives exactly the result of finding it.
    const CliRun named = runCli({"diff", ffl, d.file("fastfile/snd12.BAK")});
    EXPECT_EQ(named.exitCode, 1) << named.err;
    EXPECT_EQ(named.out, lines);
    // An identical backup in JSON mode prints an empty array rather than no output.
    const CliRun emptyJson = runCli({"diff", ffl, elsewhere, "--json"});
    EXPECT_EQ(emptyJson.exitCode, 0) << emptyJson.err;
    EXPECT_EQ(nlohmann::json::parse(emptyJson.out), nlohmann::json::array());
}

// COMMON.FFL records carry bare names with no path, and Common.bak is found despite the case
// difference. b.wav keeps its 20 data bytes but changes fill, so the change is found by content
// and listed with 64 on both sides.
TEST(CliPack, DiffOfCommonFflFindsCommonBak) {
    TempDir d;
    const std::string a = wav(10, 'a'), b = wav(20, 'b');
    const std::string ffl = d.write("fastfile/common.ffl", commonBytes({{"a.wav", a}, {"b.wav", wav(20, 'z')}}));
    d.write("fastfile/Common.bak", commonBytes({{"a.wav", a}, {"b.wav", b}}));
    const CliRun r = runCli({"diff", ffl});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, "changed\t1\tb.wav\t64\t64\n");
}

// Trouble is not an answer: a refusal (nothing to compare with, a file that is not a sound fast
// file of the same kind) exits 3, a file that cannot be read 4.
TEST(CliPack, DiffTroubleIsARefusalOrAFailedRead) {
    const std::string sounds = rfflBytes(threeSounds());
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files; // written before the run
        std::vector<std::string> args;                          // "{d}" stands for the folder
        int exit;
        std::string err;                                        // stderr holds this
    };
    const std::vector<Case> cases = {
        {"no backup", {{"SND12.FFL", sounds}}, {"{d}/SND12.FFL"}, 3, "No backup SND12.bak of {d}/SND12.FFL in {d}"},
        {"a backup folder without the backup", {{"SND12.FFL", sounds}, {"other/SND11.bak", sounds}},
         {"{d}/SND12.FFL", "--fastfile-dir", "{d}/other"}, 3, "No backup SND12.bak"},
        {"a backup that is no fast file", {{"SND12.FFL", sounds}, {"SND12.bak", "garbage bytes, not RFFL"}},
         {"{d}/SND12.FFL"}, 3, "Not A Fast File - Incorrect Format"},
        {"a missing file", {{"SND12.bak", sounds}}, {"{d}/SND12.FFL", "{d}/SND12.bak"}, 4, "{d}/SND12.FFL"},
        {"a sound fast file against COMMON.FFL", {{"COMMON.FFL", commonBytes({{"a.wav", wav(1, 'a')}})}, {"x.ffl", sounds}},
         {"{d}/COMMON.FFL", "{d}/x.ffl"}, 3, "is a sound fast file"},
    };
    // Each case gets a fresh folder so files written for one case cannot satisfy another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        auto expand = [&](std::string s) {
            // Replaces every {d} with the temp folder, used on arguments and expected messages
            // alike so messages that quote paths can be matched.
            for (auto at = s.find("{d}"); at != std::string::npos; at = s.find("{d}")) s.replace(at, 3, d.path());
            return s;
        };
        for (const auto& [name, bytes] : c.files) d.write(name, bytes);
        std::vector<std::string> args = {"diff"};
        for (const auto& a : c.args) args.push_back(expand(a));
        const CliRun r = runCli(args);
        EXPECT_EQ(r.exitCode, c.exit) << r.err;
        // Trouble never reaches stdout: in every case it stays empty.
        EXPECT_EQ(r.out, "");
        // Only a substring of stderr is required, since the message may carry more text around it.
        EXPECT_NE(r.err.find(expand(c.err)), std::string::npos) << r.err;
    }
}

// Four sounds: two both named drip.wav in different folders, one whose name after the last
// backslash starts with ../, and one with the byte 0xE9 in its name.
TEST(CliPack, ExtractAllWritesThePacksManifest) {
    TempDir d;
    const std::string ffl = d.write("fastfile/snd12.ffl",
                                    rfflBytes({{"sound\\A\\drip.wav", wav(10, 'a')}, {"sound\\B\\drip.wav", wav(20, 'b')},
                                               {"sound\\../evil.wav", wav(30, 'c')}, {"sound\\B\\b\xE9.wav", wav(40, 'd')}}));
    const CliRun r = runCli({"extract", ffl, "--all", d.file("pack")});
    // One refused sound makes the whole run exit 3, yet the other three sounds are still written.
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_EQ(r.err, "Sound 2 not written: its name \"../e\" is not a plain file name\n");
    // The clashing second drip.wav becomes drip-1.wav, the 0xE9 byte comes out as the UTF-8 pair
    // C3 A9, and sound 2 has no file.
    EXPECT_EQ(files::listDir(d.file("pack")),
              (std::vector<std::string>{"b\xC3\xA9.wav", "drip-1.wav", "drip.wav", "pack.json"}));
    // pack.json records the fast file by its own name and one entry per written file, tying each
    // file back to its index, name and path; index 2 is absent because nothing was written for it.
    EXPECT_EQ(nlohmann::json::parse(d.read("pack/pack.json")), nlohmann::json::parse(R"({
        "fastfile": "snd12.ffl",
        "sounds": [
          {"index": 0, "name": "drip.wav", "path": "sound\\A", "file": "drip.wav"},
          {"index": 1, "name": "drip.wav", "path": "sound\\B", "file": "drip-1.wav"},
          {"index": 3, "name": "b\u00e9.wav", "path": "sound\\B", "file": "b\u00e9.wav"}]})"));
    // drip-1.wav holds the second sound's bytes, so the suffix went to the later index.
    EXPECT_EQ(d.read("pack/drip-1.wav"), wav(20, 'b'));
}

namespace {

// A fast file of three sounds, its pack as extract --all writes it, and two of the pack's WAVs
// changed: the first sound and the last one.
struct PackFixture {
    struct Kind {
        const char* what;
        const char* fileName;
        // Turns entries into file bytes; the COMMON.FFL form below drops each entry's path.
        std::function<std::string(const std::vector<FflEntry>&)> bytes;
        std::string shown;          // as the main window shows it
        std::string shownBackup;
        std::string internalPrefix; // of the sounds' internal names, as diff prints them
    };
    static std::vector<Kind> kinds() {
        return {{"sound fast file", "SND12.FFL", [](const auto& e) { return rfflBytes(e); }, "SND12.FFL", "SND12.bak",
                 "sound\\Env\\"},
                {"COMMON.FFL", "COMMON.FFL",
                 [](const auto& e) {
                     std::vector<CommonRecord> records;
                     // Keeps the text after the last backslash; a name with none is kept whole,
                     // since npos + 1 wraps to 0.
                     for (const FflEntry& x : e) records.push_back({x.internalName.substr(x.internalName.rfind('\\') + 1), x.data});
                     return commonBytes(records);
                 },
                 "Common.ffl", "Common.bak", ""}};
    }

    explicit PackFixture(const Kind& kind) : kind(kind) {
        original = threeSounds();
        // Written under fastfile/, where apply then puts its backup.
        ffl = d.write("fastfile/" + std::string(kind.fileName), kind.bytes(original));
        pack = d.file("pack");
        // The pack is what extract --all writes, including pack.json that maps each WAV back to
        // its sound.
        const CliRun extracted = runCli({"extract", ffl, "--all", pack});
        EXPECT_EQ(extracted.exitCode, 0) << extracted.err;
        // changed mirrors the edits below: sounds 0 and 2 get new data while sound 1 (roar.wav)
        // stays as extracted, so apply has to leave it alone.
        changed = original;
        changed[0].data = wav(400, 'x');
        changed[2].data = wav(20, 'y');
        d.write("pack/drip.wav", changed[0].data);
        d.write("pack/hiss.wav", changed[2].data);
    }

    const Kind& kind;
    TempDir d;
    std::vector<FflEntry> original, changed;
    std::string ffl, pack;
};

// The plan apply prints: index, name, current length, new length, status. drip goes 144 to 444
// (100 to 400 data bytes), hiss 94 to 64 (50 to 20), both game-ready; roar is unchanged and not
// listed.
const std::string kPlanLines = "0\tdrip.wav\t144\t444\tgame-ready\n2\thiss.wav\t94\t64\tgame-ready\n";

} // namespace

TEST(CliPack, DryRunListsWhatWouldChangeAndWritesNothing) {
    for (const auto& kind : PackFixture::kinds()) {
        SCOPED_TRACE(kind.what);
        PackFixture f(kind);
        // A snapshot of the whole temp tree, compared after the run to show the dry run changed
        // nothing.
        const auto before = snapshotTree(f.d.path(), true);
        const CliRun r = runCli({"apply", f.ffl, f.pack, "--dry-run"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, kPlanLines);
        EXPECT_EQ(snapshotTree(f.d.path(), true), before);

        // A sound the game would not play: listed with its reasons, and the dry run says the
        // apply would be refused unless it converts.
        const std::string unready = f.d.write("pack/drip.wav", wavBytes({.rate = 22050, .channels = 1, .bits = 24, .dataLength = 300}));
        const auto withUnready = snapshotTree(f.d.path(), true);
        const CliRun refused = runCli({"apply", f.ffl, f.pack, "--dry-run"});
        // Without --convert the dry run answers 1, since the real apply would refuse, and stderr
        // names the file and the reason.
        EXPECT_EQ(refused.exitCode, 1) << refused.err;
        const std::string line = "0\tdrip.wav\t144\t344\t24-bit";
        EXPECT_EQ(refused.out.substr(0, line.size()), line);
        EXPECT_NE(refused.err.find("The game will not play " + unready + ": 24-bit"), std::string::npos) << refused.err;
        // With --convert the plan printed is the same and the answer turns to 0, still without
        // writing.
        const CliRun converting = runCli({"apply", f.ffl, f.pack, "--dry-run", "--convert"});
        EXPECT_EQ(converting.exitCode, 0) << converting.err;
        EXPECT_EQ(converting.out, refused.out);
        EXPECT_EQ(snapshotTree(f.d.path(), true), withUnready);
    }
}

TEST(CliPack, ApplyReplacesExactlyTheChangedSoundsOnce) {
    for (const auto& kind : PackFixture::kinds()) {
        SCOPED_TRACE(kind.what);
        PackFixture f(kind);
        // Kept to check that the backup holds the file exactly as it was before this apply.
        const std::string original = f.d.read("fastfile/" + std::string(kind.fileName));

        const CliRun r = runCli({"apply", f.ffl, f.pack});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // stdout begins with the same plan lines a dry run prints.
        EXPECT_EQ(r.out.substr(0, kPlanLines.size()), kPlanLines);
        // One line per sound replaced, as the import logs it, then the one backup.
        EXPECT_EQ(r.err, "Importing " + f.pack + "/drip.wav To Overwrite drip.wav In " + kind.shown + "\n" +
                             "Importing " + f.pack + "/hiss.wav To Overwrite hiss.wav In " + kind.shown + "\n" +
                             upperAscii(kind.shown) + " Backed Up\n");
        // The file now equals one built from changed, so roar's bytes went through untouched.
        EXPECT_TRUE(f.d.read("fastfile/" + std::string(kind.fileName)) == kind.bytes(f.changed));
        EXPECT_TRUE(f.d.read("fastfile/" + kind.shownBackup) == original);
        // Only the file and its single backup remain in the folder.
        EXPECT_EQ(files::listDir(f.d.file("fastfile")),
                  (std::vector<std::string>{kind.fileName, kind.shownBackup}));

        // Diff now finds the backup this apply made and reports both replacements, with the sound
        // fast file's names prefixed by their path.
        const CliRun diff = runCli({"diff", f.ffl});
        EXPECT_EQ(diff.exitCode, 1) << diff.err;
        EXPECT_EQ(diff.out, "changed\t0\t" + kind.internalPrefix + "drip.wav\t144\t444\n"
                            "changed\t2\t" + kind.internalPrefix + "hiss.wav\t94\t64\n");

        // The same pack again: nothing left to change, nothing written, the backup kept.
        const auto applied = snapshotTree(f.d.path(), true);
        // Exit 0 with empty stdout: an apply with nothing to do is not an error.
        const CliRun again = runCli({"apply", f.ffl, f.pack});
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(again.out, "");
        EXPECT_EQ(snapshotTree(f.d.path(), true), applied);
    }
}

// A refused apply exits 3 and writes nothing; its dry run answers no (1) for every refusal it
// can foresee, and yes (0) where only the writing would find it (the backup).
TEST(CliPack, ApplyRefusalsExitThreeAndLeaveEverything) {
    // A WAV the game will not play (24-bit), used by one case's lambda, which captures it by
    // reference.
    const std::string unready = wavBytes({.rate = 22050, .channels = 1, .bits = 24, .dataLength = 300});
    struct Case {
        const char* what;
        std::function<void(PackFixture&)> prepare;
        std::vector<std::string> extra;   // more arguments
        std::string err;                  // stderr holds this
        std::string out;                  // stdout starts with this
        // What the same arguments plus --dry-run must exit.
        int dryRunExit;
    };
    const std::vector<Case> cases = {
        {"a WAV that matches no sound, without pack.json",
         [](PackFixture& f) {
             // Without pack.json the WAVs are matched by file name alone, so one that names no
             // sound is refused.
             files::removeFile(f.d.file("pack/pack.json"));
             f.d.write("pack/nothere.wav", wav(10, 'n'));
         },
         {}, "nothere.wav", "", 1},
        {"pack.json naming a sound the file does not have",
         [](PackFixture& f) {
             std::string json = f.d.read("pack/pack.json");
             // Renames the first quoted occurrence of hiss.wav in the manifest; gone.wav has the
             // same 8 characters, so the length passed to replace fits both.
             const auto at = json.find("hiss.wav\"");
             ASSERT_NE(at, std::string::npos);
             json.replace(at, 8, "gone.wav");
             f.d.write("pack/pack.json", json);
         },
         {}, "gone.wav", "", 1},
        {"a WAV cut short", [](PackFixture& f) { f.d.write("pack/drip.wav", f.changed[0].data.substr(0, 100)); }, {},
         "drip.wav", "", 1},
        {"a WAV the game would not play",
         [&](PackFixture& f) { f.d.write("pack/drip.wav", unready); }, {}, "24-bit", "0\tdrip.wav\t144\t344\t24-bit", 1},
        {"the backup cannot be made and the question is answered No", [](PackFixture&) {},
         {"--fastfile-dir", "{d}/nowhere"}, "Cannot Backup", kPlanLines, 0},
    };
    // Every case runs against both kinds, each on a fresh fixture.
    for (const auto& kind : PackFixture::kinds()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.what) + ": " + c.what);
            PackFixture f(kind);
            c.prepare(f);
            const auto before = snapshotTree(f.d.path(), true);
            std::vector<std::string> args = {"apply", f.ffl, f.pack};
            for (std::string a : c.extra) {
                // Only the first {d} in an argument is replaced, enough for the arguments used
                // here.
                if (const auto at = a.find("{d}"); at != std::string::npos) a.replace(at, 3, f.d.path());
                args.push_back(a);
            }
            const CliRun r = runCli(args);
            // Every refusal exits 3 and leaves the tree as it was.
            EXPECT_EQ(r.exitCode, 3) << r.err;
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
            EXPECT_EQ(r.out.substr(0, c.out.size()), c.out);
            EXPECT_EQ(snapshotTree(f.d.path(), true), before);

            // The same arguments as a dry run must also leave the tree unchanged, whatever they
            // answer.
            args.push_back("--dry-run");
            const CliRun dry = runCli(args);
            EXPECT_EQ(dry.exitCode, c.dryRunExit) << dry.err;
            EXPECT_EQ(snapshotTree(f.d.path(), true), before);
        }
    }
}

TEST(CliPack, ApplyConvertsWhatTheGameWouldNotPlayWhenAsked) {
    for (const auto& kind : PackFixture::kinds()) {
        SCOPED_TRACE(kind.what);
        PackFixture f(kind);
        f.d.write("pack/drip.wav", wavBytes({.rate = 22050, .channels = 1, .bits = 24, .dataLength = 300}));
        const CliRun r = runCli({"apply", f.ffl, f.pack, "--convert"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // check passing shows the converted sound is one the game accepts.
        const CliRun check = runCli({"check", f.ffl});
        EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
        // 100 samples of 24 bits went in as 100 samples of 16 bits.
        const CliRun diff = runCli({"diff", f.ffl});
        // 244 is 44 plus 200 data bytes, the 100 samples at 2 bytes each instead of 3.
        EXPECT_EQ(diff.out, "changed\t0\t" + kind.internalPrefix + "drip.wav\t144\t244\n"
                            "changed\t2\t" + kind.internalPrefix + "hiss.wav\t94\t64\n");
    }
}

TEST(CliPack, ApplyWithoutABackupWhenTheAnswerIsYes) {
    PackFixture f(PackFixture::kinds()[0]);
    // --yes answers the backup question, so apply goes on without a backup.
    const CliRun r = runCli({"apply", f.ffl, f.pack, "--fastfile-dir", f.d.file("nowhere"), "--yes"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The prompt and its answer are echoed on stderr.
    EXPECT_NE(r.err.find("Cannot Backup SND12.FFL Proceed? Yes"), std::string::npos) << r.err;
    EXPECT_TRUE(f.d.read("fastfile/SND12.FFL") == rfflBytes(f.changed));
    // No backup was made in fastfile.
    EXPECT_EQ(files::listDir(f.d.file("fastfile")), std::vector<std::string>{"SND12.FFL"});
}
