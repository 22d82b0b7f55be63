// Sound packs in the windows: Extract All from the Action menu and the sound list's popup,
// Apply Sound Pack with its list of what changes, and the Restore Fastfiles window's list of
// what changed since the selected backup.

#include "platform/files.hpp"
#include "tests/gui/support/controls.hpp"
#include "tests/gui/support/mainwindow.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/gamerules.hpp"
#include "tests/support/readfile.hpp"
#include "tests/support/tone.hpp"
#include "tests/support/wavgen.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/mainwindow/displays.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/applypackform.hpp"
#include "ui/sound/patchmgrform.hpp"

#include <nlohmann/json.hpp>

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

using namespace yp;
using namespace yp::test;

namespace {

// The Game-Ready cell text expected for a pack sound stored as 32-bit float; applyUnreadySounds
// matches it with endsWith, so the cell may carry text before it but nothing after.
const QString kFloatReason = "32-bit float samples; the game plays 8- or 16-bit PCM";

// The three sound names of Snd12.ffl, in the order of snd12Entries, so kNames[i] pairs with
// entries[i].data and with manifest index i.
const char* const kNames[] = {"drip.wav", "hum.wav", "roar.wav"};

// The two new sounds a modder put in the pack for drip.wav and roar.wav.
const std::string kNewDrip = wavBytes({22050, 1, 16, 300, 1, 'x'});
const std::string kNewRoar = wavBytes({22050, 2, 16, 40, 1, 'y'});

// Formats a byte count the way the change lists do, with English thousands separators: 1234 gives
// "1,234" and 300 gives "300".
QString grouped(std::size_t n) { return QLocale(QLocale::English).toString(qulonglong(n)); }

// One open Snd12.ffl per test: the fixture builds the main window, writes the fast file into the
// game's fastfile folder and opens it, so each test starts from a listed file.
struct Opened {
    MainWindowFixture f;
    // Declared before layout on purpose: members are built in declaration order, so the
    // constructor's rfflLayout(entries) sees the filled vector.
    std::vector<FflEntry> entries = snd12Entries();
    RfflLayout layout;
    // The path of the written fast file; readFile(disk) is compared with layout.bytes to prove a
    // command left the file untouched.
    std::string disk;

    Opened() : layout(rfflLayout(entries)) {
        disk = toPath(f.writeFastFile("Snd12.ffl", layout.bytes));
        f.main->OpenFastFile(fromPath(disk));
    }
    // A pack folder holding `files` (name, bytes), without a manifest: matched by name.
    std::string pack(const std::vector<std::pair<std::string, std::string>>& files) const {
        // The folder is always named pack, so each call on one fixture writes into the same
        // folder.
        const std::string dir = f.h.dir.mkdir("pack");
        for (const auto& [name, bytes] : files) f.h.dir.write("pack/" + name, bytes);
        return dir;
    }
    // The pack of the modder: drip.wav and roar.wav changed, hum.wav as it is in the file.
    std::string changedPack() const {
        // hum.wav carries the file's own bytes, so only two of the three sounds differ; this is
        // what gives the "1 more is already as in the pack" line in the change list.
        return pack({{"drip.wav", kNewDrip}, {"hum.wav", entries[1].data}, {"roar.wav", kNewRoar}});
    }
    // True if an apply left its tmp.ffl in the fastfile folder; the name is matched without regard
    // to case.
    bool tmpLeft() const { return files::findCaseInsensitive(f.fastfileDir, "tmp.ffl").has_value(); }
    // The sounds of the fast file on disk, read by the game's rules.
    std::vector<std::string> soundsOnDisk() const {
        // The file is parsed back independently of the window, so a passing check shows the bytes
        // on disk, not the window's listing.
        const auto sounds = readByTable(readFile(disk));
        // A file that no longer parses gives an empty list, so comparing it with three sounds
        // fails instead of reading past the result.
        if (!sounds) return {};
        std::vector<std::string> out;
        for (const auto& s : *sounds) out.push_back(s.data);
        return out;
    }
};

// Runs `steps` inside the change-list dialog once it is shown (as soon as the event loop
// runs); `seen` tells whether it was.
void insideChangeList(Tmainform* main, bool& seen, const std::function<void(Tapplypack*)>& steps) {
    // The lambda fires once, on the first pass of the event loop, which is the loop of the
    // dialog's exec; steps is copied into it because the caller's reference is gone by then.
    QTimer::singleShot(0, main, [main, &seen, steps] {
        auto* dialog = main->findChild<Tapplypack*>("applypack");
        // If the list is not up at that moment, nothing runs and seen stays false; the
        // refused-pack and nothing-changed tests rely on this to show that no list appeared.
        if (!dialog || !dialog->isVisible()) return;
        seen = true;
        steps(dialog);
        // Closing the list if steps left it open makes exec return, so a test that only inspects
        // the list cannot hang.
        if (dialog->isVisible()) dialog->reject();
    });
}

// The dialog's OK button, found through its button box named "buttons".
QPushButton* okOf(Tapplypack* d) { return control<QDialogButtonBox>(*d, "buttons")->button(QDialogButtonBox::Ok); }

} // namespace

// Qt Test calls each private slot as one test; a slot with a _data partner runs once per row that
// the partner adds, and every run builds its own fixture.
class PacksTest : public QObject {
    Q_OBJECT
private slots:
    void commandsWithoutAFastFile_data();
    void commandsWithoutAFastFile();
    void extractAllWritesEverySoundAndTheManifest_data();
    void extractAllWritesEverySoundAndTheManifest();
    void extractAllAsksBeforeReplacing_data();
    void extractAllAsksBeforeReplacing();
    void extractAllCancelled();
    void extractAllSaysWhatItSkipped();
    void applyListsTheChanges_data();
    void applyListsTheChanges();
    void applyWithNothingChanged();
    void applyAsksWhenTheBackupFails_data();
    void applyAsksWhenTheBackupFails();
    void applyUnreadySounds_data();
    void applyUnreadySounds();
    void applyRefusedPackChangesNothing();
    void commonFflExtractedAndApplied();
    void restoreWindowListsWhatChanged();
    void restoreWindowSaysWhatItCannotCompare();
};

// Both commands must refuse the same way when no fast file is listed.
void PacksTest::commandsWithoutAFastFile_data() {
    QTest::addColumn<QString>("item");
    QTest::newRow("extract all") << "ExtractAll1";
    QTest::newRow("apply pack") << "ApplyPack1";
}

void PacksTest::commandsWithoutAFastFile() {
    QFETCH(QString, item);
    Opened o;
    // Clears the view so the window holds no fast file, while the file stays on disk.
    o.f.main->ResetFastFileView();
    // The object name of the action comes from the data row, so one body covers both menu items.
    control<QAction>(*o.f.main, item.toLatin1().constData())->trigger();
    QCOMPARE(o.f.h.dialogs.texts(), QStringList{"No Fast File Open"});

    // With the file listed, a cancelled folder dialog does nothing more.
    o.f.main->OpenFastFile(fromPath(o.disk));
    // The first part's message is dropped so the next check sees only this trigger's dialogs.
    o.f.h.dialogs.clear();
    o.f.h.dialogs.answerCancel();
    control<QAction>(*o.f.main, item.toLatin1().constData())->trigger();
    // Only the folder picker appeared: a cancelled choice brings neither an error nor a result
    // message.
    QCOMPARE(o.f.h.dialogs.kinds(), QStringList{"folder"});
    QCOMPARE(readFile(o.disk), o.layout.bytes);
    // No backup, tmp.ffl or other file was made next to the fast file.
    QCOMPARE(files::listDir(o.f.fastfileDir), std::vector<std::string>{"Snd12.ffl"});
}

// The same extract is reached from the Action menu item and from the sound list's popup item.
void PacksTest::extractAllWritesEverySoundAndTheManifest_data() {
    QTest::addColumn<QString>("item");
    QTest::newRow("action menu") << "ExtractAll1";
    QTest::newRow("sound list popup") << "ExtractAll2";
}

void PacksTest::extractAllWritesEverySoundAndTheManifest() {
    QFETCH(QString, item);
    Opened o;
    // The folder does not exist yet; the extract must create it, including its out parent.
    const std::string dir = files::join(o.f.h.dir.path(), "out/pack");   // made by the extract
    o.f.h.dialogs.answerPath(fromPath(dir));
    // The popup handler sets which popup items are enabled, so it runs before the item is checked
    // and triggered.
    o.f.main->PopupMenu1Popup();
    QVERIFY(control<QAction>(*o.f.main, "ExtractAll2")->isEnabled());
    control<QAction>(*o.f.main, item.toLatin1().constData())->trigger();

    QCOMPARE(o.f.h.dialogs.kinds(), (QStringList{"folder", "message"}));
    // The box text keeps lower case, while the log line below is title-cased; both spellings are
    // asserted.
    QCOMPARE(o.f.h.dialogs.texts()[1], "Extracted 3 sounds of Snd12.ffl to " + fromPath(dir) + ".");
    // listDir returns names in sorted order here, so pack.json falls between hum.wav and roar.wav.
    QCOMPARE(files::listDir(dir), (std::vector<std::string>{"drip.wav", "hum.wav", "pack.json", "roar.wav"}));
    for (std::size_t i = 0; i < 3; ++i) QCOMPARE(readFile(files::join(dir, kNames[i])), o.entries[i].data);

    // Each manifest entry gives the sound's index in the file, its name, the folder path the table
    // stores and the WAV written for it.
    const nlohmann::json manifest = nlohmann::json::parse(readFile(files::join(dir, "pack.json")));
    QCOMPARE(manifest.at("fastfile").get<std::string>(), std::string("Snd12.ffl"));
    QCOMPARE(manifest.at("sounds").size(), std::size_t(3));
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& s = manifest.at("sounds")[i];
        QCOMPARE(s.at("index").get<std::size_t>(), i);
        QCOMPARE(s.at("name").get<std::string>(), std::string(kNames[i]));
        QCOMPARE(s.at("path").get<std::string>(), std::string("sound\\Env\\Colony"));
        QCOMPARE(s.at("file").get<std::string>(), std::string(kNames[i]));
    }
    QCOMPARE(o.f.logLinesStarting("Extracted "), QStringList{"Extracted 3 Sounds Of Snd12.ffl To " + fromPath(dir)});
    QCOMPARE(control<Caption>(*o.f.main, "status")->text(), QString("Extracted to pack"));
    // Extracting only reads the fast file.
    QCOMPARE(readFile(o.disk), o.layout.bytes);
}

void PacksTest::extractAllAsksBeforeReplacing_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

// Run once answering Yes and once answering No to the replace question.
void PacksTest::extractAllAsksBeforeReplacing() {
    QFETCH(bool, yes);
    Opened o;
    // A pack extracted before, whose drip.wav the modder has since edited, and a file of theirs.
    const std::string dir = o.pack({{"drip.wav", kNewDrip}, {"Roar.WAV", kNewRoar}, {"pack.json", "{}"}, {"notes.txt", "mine"}});
    o.f.h.dialogs.answerPath(fromPath(dir));
    o.f.h.dialogs.answerButton(yes);
    control<QAction>(*o.f.main, "ExtractAll1")->trigger();

    // The second dialog, after the folder picker, is the Yes/No warning shown before anything is
    // written.
    QCOMPARE(o.f.h.dialogs.shown()[1].kind, QString("warningyesno"));
    const QString question = o.f.h.dialogs.texts()[1];
    // The count is 3 because drip.wav, Roar.WAV and pack.json collide, while hum.wav is missing
    // and would simply be created.
    QVERIFY2(question.startsWith("3 files in " + fromPath(dir) + " will be replaced:"), qPrintable(question));
    for (const char* name : {"drip.wav", "Roar.WAV", "pack.json"}) QVERIFY2(question.contains(name), qPrintable(question));
    QVERIFY2(!question.contains("notes.txt"), qPrintable(question));
    // The user's own file is kept whatever the answer.
    QCOMPARE(readFile(files::join(dir, "notes.txt")), std::string("mine"));
    if (!yes) {
        // No gives exactly two dialogs, folder and question, with no result message.
        QCOMPARE(o.f.h.dialogs.shown().size(), std::size_t(2));
        QCOMPARE(readFile(files::join(dir, "drip.wav")), kNewDrip);
        QCOMPARE(readFile(files::join(dir, "pack.json")), std::string("{}"));
        // No WAV is written at all, not even the sounds that would have been new files.
        QVERIFY(!files::exists(files::join(dir, "hum.wav")));
        QVERIFY(o.f.logLinesStarting("Extracted ").isEmpty());
        return;
    }
    QCOMPARE(o.f.h.dialogs.kinds().last(), QString("message"));
    QCOMPARE(readFile(files::join(dir, "drip.wav")), o.entries[0].data);
    QCOMPARE(readFile(files::join(dir, "hum.wav")), o.entries[1].data);
    // The modder's own spelling of the file name stays; its bytes are the sound's again.
    QCOMPARE(readFile(*files::findCaseInsensitive(dir, "roar.wav")), o.entries[2].data);
    // The stub pack.json, an empty object, has been replaced by a real manifest.
    QVERIFY(nlohmann::json::parse(readFile(files::join(dir, "pack.json"))).contains("sounds"));
}

// The Cancel button of the progress dialog stops an extract that is already writing.
void PacksTest::extractAllCancelled() {
    Opened o;
    const std::string dir = files::join(o.f.h.dir.path(), "out");
    o.f.h.dialogs.answerPath(fromPath(dir));
    bool progressSeen = false;
    // The user presses Cancel as soon as the extract looks at the events.
    QTimer::singleShot(0, o.f.main, [&] {
        if (auto* progress = o.f.main->findChild<QProgressDialog*>("packprogress")) {
            progressSeen = true;
            progress->cancel();
        }
    });
    control<QAction>(*o.f.main, "ExtractAll1")->trigger();

    QVERIFY(progressSeen);
    QCOMPARE(o.f.h.dialogs.kinds(), (QStringList{"folder", "message"}));
    QVERIFY2(o.f.h.dialogs.texts()[1].startsWith("Extract All stopped: "), qPrintable(o.f.h.dialogs.texts()[1]));
    // Whatever was written before the stop is exactly what the manifest lists.
    std::vector<std::string> wavs;
    for (const std::string& name : files::listDir(dir))
        if (name != "pack.json") wavs.push_back(name);
    // Fewer than three WAVs proves the stop came before the end.
    QVERIFY(wavs.size() < 3);
    std::vector<std::string> listed;
    // If the stop came before the manifest was written, listed stays empty and the folder must
    // then hold no WAV either.
    if (files::exists(files::join(dir, "pack.json"))) {
        const nlohmann::json manifest = nlohmann::json::parse(readFile(files::join(dir, "pack.json")));
        for (const auto& s : manifest.at("sounds")) listed.push_back(s.at("file").get<std::string>());
    }
    // The two vectors are compared in order, so the manifest must list the written files in the
    // same order in which listDir returns them.
    QCOMPARE(listed, wavs);
    QVERIFY(o.f.logLinesStarting("Extracted ").isEmpty());
    QCOMPARE(o.f.logLinesStarting("Extract All Of Snd12.ffl Stopped").size(), 1);
    // After a stop the status goes back to Ready instead of saying the extract finished.
    QCOMPARE(control<Caption>(*o.f.main, "status")->text(), QString("Ready"));
}

// A record name holding a slash must not be written through into a subfolder.
void PacksTest::extractAllSaysWhatItSkipped() {
    MainWindowFixture f;
    // A name that is no plain file name: written nowhere, and said so; the others are written.
    const std::string drip = wavBytes({22050, 1, 16, 100, 1, 'a'});
    const std::string up = wavBytes({22050, 1, 16, 50, 1, 'u'});   // would land outside the folder
    // Both records share the file name drip.wav, but the second's name reaches it through up/,
    // which the extract will not write.
    f.main->OpenFastFile(f.writeFastFile("Odd.ffl", rfflBytes({{"sound\\Env\\drip.wav", drip}, {"sound\\Env\\up/drip.wav", up}})));
    QCOMPARE(control<SoundList>(*f.main, "wavlist")->count(), 2);
    const std::string dir = f.h.dir.mkdir("out");
    f.h.dialogs.answerPath(fromPath(dir));
    control<QAction>(*f.main, "ExtractAll1")->trigger();

    QCOMPARE(f.h.dialogs.kinds(), (QStringList{"folder", "message"}));
    const QStringList lines = f.h.dialogs.texts()[1].split('\n');
    // Four lines: the summary, a line left unchecked between, the heading and the skipped name.
    QCOMPARE(lines.size(), 4);
    // The count is the singular "1 sound" because only one file was written.
    QCOMPARE(lines[0], "Extracted 1 sound of Odd.ffl to " + fromPath(dir) + ".");
    QCOMPARE(lines[2], QString("Not written:"));
    QVERIFY2(lines[3].contains("\"up/drip.wav\""), qPrintable(lines[3]));
    // Neither an up folder nor a second drip.wav appears; the manifest is still written.
    QCOMPARE(files::listDir(dir), (std::vector<std::string>{"drip.wav", "pack.json"}));
    QCOMPARE(readFile(files::join(dir, "drip.wav")), drip);
}

// Three ways out of the change list: OK, the list's Cancel, and OK followed by Cancel in the
// progress dialog.
void PacksTest::applyListsTheChanges_data() {
    QTest::addColumn<QString>("how");
    for (const char* how : {"ok", "cancel", "progress cancel"}) QTest::newRow(how) << QString(how);
}

void PacksTest::applyListsTheChanges() {
    QFETCH(QString, how);
    const bool ok = how == "ok";
    Opened o;
    const std::string dir = o.changedPack();
    o.f.h.dialogs.answerPath(fromPath(dir));
    bool seen = false, progressSeen = false;
    QStringList rows, headers;
    // Starts true so the check below proves the dialog actually hid the box.
    bool convertShown = true;
    QString intro;
    insideChangeList(o.f.main, seen, [&](Tapplypack* d) {
        auto* list = control<QTreeWidget>(*d, "changelist");
        for (int c = 0; c < list->columnCount(); ++c) headers << list->headerItem()->text(c);
        rows = rowTexts(list);
        convertShown = control<QCheckBox>(*d, "convertbox")->isVisibleTo(d);
        intro = control<QLabel>(*d, "intro")->text();
        // Nothing is written while the list is shown.
        QCOMPARE(readFile(o.disk), o.layout.bytes);
        // Returning without a click leaves the list open; insideChangeList then rejects it.
        if (how == "cancel") return;
        if (how == "progress cancel") {
            // The user presses the progress dialog's Cancel as soon as the apply looks at the events.
            QTimer::singleShot(0, o.f.main, [&] {
                if (auto* progress = o.f.main->findChild<QProgressDialog*>("packprogress")) {
                    progressSeen = true;
                    progress->cancel();
                }
            });
        }
        // Clicking OK inside the timer keeps the dialog's exec running until the apply has
        // started.
        okOf(d)->click();
    });
    control<QAction>(*o.f.main, "ApplyPack1")->trigger();

    QVERIFY(seen);
    // Only the two changed sounds get rows; hum.wav matches and is left out. Durations are rounded
    // to milliseconds: 150 frames / 22,050 Hz ≈ 0.0068 s shows as 0.007 s, and 10 / 22,050 ≈
    // 0.00045 s shows as 0.000 s.
    QCOMPARE(headers, (QStringList{"Sound", "Old Length", "New Length", "Duration", "Game-Ready"}));
    // The new drip.wav: 150 frames at 22,050 Hz; the new roar.wav: 10 stereo frames.
    QCOMPARE(rows, (QStringList{"drip.wav | " + grouped(o.entries[0].data.size()) + " | " + grouped(kNewDrip.size()) + " | 0.007 s | Yes",
                                "roar.wav | " + grouped(o.entries[2].data.size()) + " | " + grouped(kNewRoar.size()) + " | 0.000 s | Yes"}));
    // Every listed sound is game-ready, so the convert box stays hidden.
    QVERIFY(!convertShown);
    QVERIFY2(intro.contains("2 sounds of Snd12.ffl") && intro.contains("1 more is already as in the pack"), qPrintable(intro));
    // No tmp.ffl is left behind on either path, whether it was applied or cancelled.
    QVERIFY(!o.tmpLeft());
    if (!ok) {
        // progressSeen is true only in the row that cancels from the progress dialog; the plain
        // Cancel never reaches the apply.
        QCOMPARE(progressSeen, how == "progress cancel");
        // Neither cancel path shows a message box.
        QCOMPARE(o.f.h.dialogs.kinds(), QStringList{"folder"});
        QCOMPARE(readFile(o.disk), o.layout.bytes);
        QCOMPARE(files::listDir(o.f.fastfileDir), std::vector<std::string>{"Snd12.ffl"});
        QVERIFY(o.f.logLinesStarting("Applied ").isEmpty());
        QCOMPARE(control<Caption>(*o.f.main, "status")->text(), QString("Ready"));
        return;
    }
    QCOMPARE(o.f.h.dialogs.kinds(), (QStringList{"folder", "message"}));
    QCOMPARE(o.f.h.dialogs.texts()[1], QString("Applied 2 sounds to Snd12.ffl."));
    // hum.wav keeps its old bytes, and the order of sounds in the file is unchanged.
    QCOMPARE(o.soundsOnDisk(), (std::vector<std::string>{kNewDrip, o.entries[1].data, kNewRoar}));
    // One backup, holding the file as it was.
    QCOMPARE(readFile(files::join(o.f.fastfileDir, "Snd12.bak")), o.layout.bytes);
    // Exactly one backup sits next to the file, and no other new file.
    QCOMPARE(files::listDir(o.f.fastfileDir), (std::vector<std::string>{"Snd12.bak", "Snd12.ffl"}));
    // Listed again, as after an import.
    SoundList* wavlist = control<SoundList>(*o.f.main, "wavlist");
    QCOMPARE(wavlist->count(), 3);
    // The rebuilt listing reports the new length of drip.wav, so the window is not showing stale
    // sizes.
    QCOMPARE(o.f.main->session().listing().wavrec[0].length, std::int32_t(kNewDrip.size()));
    QCOMPARE(control<Caption>(*o.f.main, "status")->text(), QString("Ready"));
    QCOMPARE(o.f.logLinesStarting("SND12.FFL Backed Up").size(), 1);
    QCOMPARE(o.f.logLinesStarting("Applied "), QStringList{"Applied 2 Sounds To Snd12.ffl"});
}

// A pack whose files match the fast file never opens the change list.
void PacksTest::applyWithNothingChanged() {
    Opened o;
    // hum.wav is not in the pack; a sound missing from the pack is left alone, not reported.
    const std::string dir = o.pack({{"drip.wav", o.entries[0].data}, {"roar.wav", o.entries[2].data}});
    o.f.h.dialogs.answerPath(fromPath(dir));
    bool seen = false;
    insideChangeList(o.f.main, seen, [](Tapplypack*) {});
    control<QAction>(*o.f.main, "ApplyPack1")->trigger();
    QVERIFY(!seen);
    QCOMPARE(o.f.h.dialogs.kinds(), (QStringList{"folder", "message"}));
    QCOMPARE(o.f.h.dialogs.texts()[1], "Nothing to apply: no sound in " + fromPath(dir) + " differs from its sound in Snd12.ffl.");
    // No backup is made when there is nothing to apply.
    QCOMPARE(files::listDir(o.f.fastfileDir), std::vector<std::string>{"Snd12.ffl"});
}

void PacksTest::applyAsksWhenTheBackupFails_data() {
    QTest::addColumn<bool>("goOn");
    QTest::newRow("yes: applied without a backup") << true;
    QTest::newRow("no: nothing changed") << false;
}

// Run once answering Yes to go on without a backup and once answering No.
void PacksTest::applyAsksWhenTheBackupFails() {
    QFETCH(bool, goOn);
    Opened o;
    // A folder where the backup would go: no backup can be made.
    o.f.h.dir.mkdir("game/fastfile/Snd12.bak");
    o.f.h.dialogs.answerPath(fromPath(o.changedPack()));
    o.f.h.dialogs.answerButton(goOn);
    bool seen = false;
    insideChangeList(o.f.main, seen, [](Tapplypack* d) { okOf(d)->click(); });
    control<QAction>(*o.f.main, "ApplyPack1")->trigger();

    QVERIFY(seen);
    // The question comes after the list's OK, as the second dialog after the folder picker.
    QCOMPARE(o.f.h.dialogs.shown()[1].kind, QString("erroryesno"));
    QCOMPARE(o.f.h.dialogs.texts()[1], QString("Cannot Backup Snd12.ffl Proceed?"));
    QVERIFY(!o.tmpLeft());
    if (!goOn) {
        // No stops the apply with no further dialog and leaves the file's bytes as they were.
        QCOMPARE(o.f.h.dialogs.shown().size(), std::size_t(2));
        QCOMPARE(readFile(o.disk), o.layout.bytes);
        QVERIFY(o.f.logLinesStarting("Applied ").isEmpty());
        return;
    }
    // Yes goes on and writes the pack, though no backup exists.
    QCOMPARE(o.f.h.dialogs.texts().last(), QString("Applied 2 sounds to Snd12.ffl."));
    QCOMPARE(o.soundsOnDisk(), (std::vector<std::string>{kNewDrip, o.entries[1].data, kNewRoar}));
}

void PacksTest::applyUnreadySounds_data() {
    QTest::addColumn<bool>("convert");
    QTest::newRow("box ticked: converted") << true;
    QTest::newRow("box cleared: refused") << false;
}

// A float WAV must be converted when the box is ticked and refused when it is cleared.
void PacksTest::applyUnreadySounds() {
    QFETCH(bool, convert);
    Opened o;
    // hum.wav becomes a stereo float sound; roar.wav is a game-ready change next to it.
    const std::string floatWav = makeWav({.rate = 22050, .channels = 2, .seconds = 0.05, .encoding = Encoding::Float32});
    const std::string dir = o.pack({{"hum.wav", floatWav}, {"roar.wav", kNewRoar}});
    o.f.h.dialogs.answerPath(fromPath(dir));
    bool seen = false;
    QStringList rows;
    bool boxShown = false, boxTicked = false, stayedOpen = false;
    QIcon warningMark;
    insideChangeList(o.f.main, seen, [&](Tapplypack* d) {
        auto* list = control<QTreeWidget>(*d, "changelist");
        rows = rowTexts(list);
        // Row 0 is hum.wav because drip.wav is not in the pack; column 4 is the Game-Ready column.
        warningMark = list->topLevelItem(0)->icon(4);  // the Game-Ready column
        QCheckBox* box = control<QCheckBox>(*d, "convertbox");
        boxShown = box->isVisibleTo(d);
        boxTicked = box->isChecked();
        // The ampersand makes C the box's keyboard mnemonic.
        QCOMPARE(box->text(), QString("&Convert sounds the game would not play"));
        box->setChecked(convert);
        okOf(d)->click();
        // Read straight after the click, before insideChangeList rejects the dialog, so it records
        // whether OK kept the list open.
        stayedOpen = d->isVisible();
    });
    control<QAction>(*o.f.main, "ApplyPack1")->trigger();

    QVERIFY(seen);
    QCOMPARE(rows.size(), 2);
    // Only the sound's old length and its reason are fixed; the new length and duration of the
    // float WAV are not checked.
    QVERIFY2(rows[0].startsWith("hum.wav | " + grouped(o.entries[1].data.size()) + " | ") && rows[0].endsWith(kFloatReason),
             qPrintable(rows[0]));
    QVERIFY2(rows[1].endsWith(" | Yes"), qPrintable(rows[1]));
    QVERIFY(!warningMark.isNull());
    QVERIFY(boxShown);
    // The box is ticked by default when a sound needs conversion.
    QVERIFY(boxTicked);
    QVERIFY(!o.tmpLeft());
    if (!convert) {
        // Refused where the choice was made: the list stays open, nothing is written.
        QVERIFY(stayedOpen);
        // The refusal is an error box raised over the open list, not a result message.
        QCOMPARE(o.f.h.dialogs.kinds(), (QStringList{"folder", "error"}));
        QVERIFY2(o.f.h.dialogs.texts()[1].startsWith("1 sound of the pack is not a sound the game plays"),
                 qPrintable(o.f.h.dialogs.texts()[1]));
        QCOMPARE(readFile(o.disk), o.layout.bytes);
        QCOMPARE(files::listDir(o.f.fastfileDir), std::vector<std::string>{"Snd12.ffl"});
        return;
    }
    QCOMPARE(o.f.h.dialogs.kinds(), (QStringList{"folder", "message"}));
    const std::vector<std::string> sounds = o.soundsOnDisk();
    QCOMPARE(sounds.size(), std::size_t(3));
    QCOMPARE(sounds[0], o.entries[0].data);
    QCOMPARE(sounds[2], kNewRoar);
    // The converted hum.wav is 16-bit at the source's 22,050 Hz.
    const GameWav hum = readGameWav(sounds[1]);   // throws unless the game plays it
    QCOMPARE(hum.bits, std::uint16_t(16));
    QCOMPARE(hum.rate, std::uint32_t(22050));
}

// One unknown name refuses the whole pack, including the valid drip.wav.
void PacksTest::applyRefusedPackChangesNothing() {
    Opened o;
    // A WAV that names no sound of the file: the whole pack is refused before anything is shown.
    const std::string dir = o.pack({{"drip.wav", kNewDrip}, {"thunder.wav", kNewRoar}});
    o.f.h.dialogs.answerPath(fromPath(dir));
    bool seen = false;
    insideChangeList(o.f.main, seen, [](Tapplypack*) {});
    control<QAction>(*o.f.main, "ApplyPack1")->trigger();
    QVERIFY(!seen);
    QCOMPARE(o.f.h.dialogs.kinds(), (QStringList{"folder", "message"}));
    // The message names the WAV that matches no sound.
    QVERIFY2(o.f.h.dialogs.texts()[1].contains("thunder.wav"), qPrintable(o.f.h.dialogs.texts()[1]));
    QCOMPARE(readFile(o.disk), o.layout.bytes);
    QCOMPARE(files::listDir(o.f.fastfileDir), std::vector<std::string>{"Snd12.ffl"});
}

// A COMMON.FFL round trip: extract, edit one WAV, apply, then check the bytes and the backup.
void PacksTest::commonFflExtractedAndApplied() {
    MainWindowFixture f;
    const std::vector<CommonRecord> records{{"drip.wav", wavBytes({22050, 1, 8, 30, 1, 'a'})},
                                            {"hum.wav", wavBytes({22050, 1, 8, 20, 1, 'b'})}};
    // The file is written in upper case, while the messages below spell it Common.ffl.
    const std::string path = toPath(f.writeFastFile("COMMON.FFL", commonBytes(records)));
    f.main->OpenFastFile(fromPath(path));
    // The records the table keeps after the last sound are no sounds: nothing is said of them.
    const std::string dir = f.h.dir.mkdir("common");
    f.h.dialogs.answerPath(fromPath(dir));
    control<QAction>(*f.main, "ExtractAll1")->trigger();
    // The first text is the folder picker's title; no third box appears about the table's extra
    // records.
    QCOMPARE(f.h.dialogs.texts(), (QStringList{"Extract All Sounds To", "Extracted 2 sounds of Common.ffl to " + fromPath(dir) + "."}));
    QCOMPARE(files::listDir(dir), (std::vector<std::string>{"drip.wav", "hum.wav", "pack.json"}));

    const std::string hum = wavBytes({11025, 1, 8, 90, 1, 'n'});
    // Only hum.wav changes; drip.wav and pack.json stay as they were extracted.
    f.h.dir.write("common/hum.wav", hum);
    // The extract's dialogs are dropped so texts().last() below is the apply's result.
    f.h.dialogs.clear();
    f.h.dialogs.answerPath(fromPath(dir));
    bool seen = false;
    QStringList rows;
    insideChangeList(f.main, seen, [&](Tapplypack* d) {
        rows = rowTexts(control<QTreeWidget>(*d, "changelist"));
        okOf(d)->click();
    });
    control<QAction>(*f.main, "ApplyPack1")->trigger();
    QVERIFY(seen);
    // A single row: drip.wav still matches the file.
    QCOMPARE(rows, QStringList{"hum.wav | " + grouped(records[1].data.size()) + " | " + grouped(hum.size()) + " | 0.008 s | Yes"});
    QCOMPARE(f.h.dialogs.texts().last(), QString("Applied 1 sound to Common.ffl."));
    std::vector<CommonRecord> expected = records;
    expected[1].data = hum;
    // The whole file is rebuilt with one record changed, compared byte for byte.
    QCOMPARE(readFile(path), commonBytes(expected));
    QCOMPARE(readFile(files::join(f.fastfileDir, "Common.bak")), commonBytes(records));
    // The file is listed again with both sounds.
    QCOMPARE(control<SoundList>(*f.main, "wavlist")->count(), 2);
}

// The Restore Fastfiles window compares a backup with the current fast file and lists what
// differs.
void PacksTest::restoreWindowListsWhatChanged() {
    Opened o;
    // The pack goes in through the window, as a modder would put it in.
    o.f.h.dialogs.answerPath(fromPath(o.changedPack()));
    bool seen = false;
    // The apply makes Snd12.bak, holding the file as it was.
    insideChangeList(o.f.main, seen, [](Tapplypack* d) { okOf(d)->click(); });
    control<QAction>(*o.f.main, "ApplyPack1")->trigger();
    QVERIFY(seen);
    QVERIFY(readFile(o.disk) != o.layout.bytes);
    // A second backup whose fast file does not exist, so the window has two entries.
    o.f.h.dir.write("game/fastfile/Other.bak", "other");
    o.f.h.dialogs.clear();

    // Fetched before the action runs, so the controls below belong to the window the action shows.
    Tpatchmgr* restore = o.f.app->window<Tpatchmgr>();
    control<QAction>(*o.f.main, "RestoreFastfiles1")->trigger();
    QListWidget* baklistdir = control<QListWidget>(*restore, "baklistdir");
    QTreeWidget* changes = control<QTreeWidget>(*restore, "changes");
    QLabel* note = control<QLabel>(*restore, "changesnote");
    QCOMPARE(baklistdir->count(), 2);
    // No backup is selected yet, so no rows are listed but the note still says something.
    QCOMPARE(changes->topLevelItemCount(), 0);
    QVERIFY(!note->text().isEmpty());

    // Selecting a row fills the change list; row 1 is Snd12.bak, after Other.bak.
    baklistdir->setCurrentRow(1);
    QCOMPARE(baklistdir->currentItem()->text(), QString("Snd12.bak"));
    // Rows show old and new length, each with its duration; hum.wav matches the backup and is not
    // listed.
    QCOMPARE(rowTexts(changes),
             (QStringList{"drip.wav | changed | " + grouped(o.entries[0].data.size()) + " (0.002 s) | " + grouped(kNewDrip.size()) + " (0.007 s)",
                          "roar.wav | changed | " + grouped(o.entries[2].data.size()) + " (0.001 s) | " + grouped(kNewRoar.size()) + " (0.000 s)"}));
    QVERIFY2(note->text().startsWith("2 sounds differ"), qPrintable(note->text()));

    // Restoring copies the backup back, deletes it and refreshes both lists.
    control<QPushButton>(*restore, "rest")->click();
    QCOMPARE(o.f.h.dialogs.texts(), QStringList{"Snd12.ffl Restored!"});
    QCOMPARE(readFile(o.disk), o.layout.bytes);
    QVERIFY(!files::exists(files::join(o.f.fastfileDir, "Snd12.bak")));
    QCOMPARE(baklistdir->count(), 1);
    QCOMPARE(changes->topLevelItemCount(), 0);
}

// Each backup that cannot be compared shows its reason in the note and no rows.
void PacksTest::restoreWindowSaysWhatItCannotCompare() {
    Opened o;
    // Other.ffl does not exist, so there is nothing to compare this backup with.
    o.f.h.dir.write("game/fastfile/Other.bak", "not a fast file");       // its Other.ffl is missing
    o.f.h.dir.write("game/fastfile/Snd12.bak", o.layout.bytes);            // equal to the fast file
    // Only four bytes, so the backup is too short to read while Cut.ffl itself is whole.
    o.f.h.dir.write("game/fastfile/Cut.bak", "RFFL");                      // the backup is cut short
    o.f.h.dir.write("game/fastfile/Cut.ffl", o.layout.bytes);
    Tpatchmgr* restore = o.f.app->window<Tpatchmgr>();
    // Opens the window through its menu handler instead of the action.
    o.f.main->PatchManager1Click();
    QListWidget* baklistdir = control<QListWidget>(*restore, "baklistdir");
    QTreeWidget* changes = control<QTreeWidget>(*restore, "changes");
    QLabel* note = control<QLabel>(*restore, "changesnote");
    QCOMPARE(baklistdir->count(), 3);

    // Backups in the order they are selected; each expected note is matched by its start only.
    const struct { const char* backup; QString noteStart; } cases[] = {
        {"Cut.bak", "Could not compare: "},
        {"Other.bak", "Other.ffl is not there"},
        {"Snd12.bak", "Snd12.ffl holds the same sounds as the backup"},
    };
    for (const auto& c : cases) {
        const auto found = baklistdir->findItems(c.backup, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        // Every selection must clear the rows and replace the note, whatever was shown before.
        baklistdir->setCurrentItem(found[0]);
        QCOMPARE(changes->topLevelItemCount(), 0);
        QVERIFY2(note->text().startsWith(c.noteStart), qPrintable(QString(c.backup) + ": " + note->text()));
    }
    // Said in the window, never in a box.
    QVERIFY(o.f.h.dialogs.shown().empty());
}

// Builds the Qt application and runs every private slot of PacksTest.
QTEST_MAIN(PacksTest)
#include "packs_test.moc"
