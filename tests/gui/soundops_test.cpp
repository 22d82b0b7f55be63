// The main window's sound operations: playing, extracting, importing a WAV over a sound, and
// the Restore Fastfiles window with the main window hidden while it is open.

#include "platform/files.hpp"
#include "tests/gui/support/controls.hpp"
#include "tests/gui/support/mainwindow.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/heldfolder.hpp"
#include "tests/support/readfile.hpp"
#include "tests/support/scopedenv.hpp"
#include "tests/support/snapshot.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/mainwindow/displays.hpp"
#include "ui/mainwindow/imagebutton.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/patchmgrform.hpp"

#include <QAction>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <map>

using namespace yp;
using namespace yp::test;

namespace {

// Takes `n` bytes starting at offset `at`, so an extracted sound can be checked against the bytes
// that sit at its data position in the written fast file rather than against the entry list. For
// example, at = 40 and n = 10 gives bytes 40 to 49.
std::string rangeOf(const std::string& bytes, std::int32_t at, std::size_t n) { return bytes.substr(std::size_t(at), n); }

// A main window with a fast file built from snd12Entries, written into the fixture's fast file
// folder and opened. `layout` keeps the exact bytes and the data offset of each sound, which the
// tests compare the disk against. `disk` is the same file as `path`, in the platform's path form.
struct Opened {
    MainWindowFixture f;
    RfflLayout layout;
    QString path;
    std::string disk;

    // The name can be chosen so that the restore test can write "SND12.FFL" while its backup is
    // "Snd12.bak". The progress bar is hidden after opening so that every test starts from a known
    // state; tests that show it first can then check whether a command hid it again.
    explicit Opened(const std::string& name = "Snd12.ffl") : layout(rfflLayout(snd12Entries())) {
        path = f.writeFastFile(name, layout.bytes);
        disk = toPath(path);
        f.main->OpenFastFile(path);
        control<QProgressBar>(*f.main, "progressbar")->hide();
    }
    // Backups such as Snd12.bak are looked for here, next to the fast file.
    std::string folderFile(const std::string& name) const { return files::join(f.fastfileDir, name); }
    // The lookup ignores letter case, so a temporary file left behind by a failed or refused write
    // is found under any spelling.
    bool tmpLeft() const { return files::findCaseInsensitive(f.fastfileDir, "tmp.ffl").has_value(); }
};

} // namespace

// Each private slot is one test, and a slot ending in `_data` gives the rows for the test of the
// same name.
class SoundOpsTest : public QObject {
    Q_OBJECT
private slots:
    // This runs after every test, including one whose QCOMPARE failed and returned before its own
    // disarm. A fault armed by failStep therefore never reaches the next test.
    void cleanup() { faults::disarm(); }

    void playHandsTheSoundToTheService();
    void playReadError();
    void commandsWithoutASound_data();
    void commandsWithoutASound();
    void extractWritesTheSoundsBytes();
    void extractCancelAndErrors();
    void importRebuildsAndReloads();
    void importAgainKeepsTheFirstBackup();
    void importRefusals_data();
    void importRefusals();
    void importRefusesWhatIsNotAWholeWav_data();
    void importRefusesWhatIsNotAWholeWav();
    void importBackupFailureAsks();
    void importWriteErrorLeavesTheFastFile();
    void importIntoCommonFfl();
    void importFromOutsideTheFolder();
    void importWhileAnotherYowlpadWritesTheFolder();
    void restoreWindowAndMainWindow_data();
    void restoreWindowAndMainWindow();
    void restoreFlow();
    void restoreRefusesABackupThatIsNotWhole();
    void restoreFailureKeepsTheBackup();
    void restoreWindowF1OpensTheHelp();
};

void SoundOpsTest::playHandsTheSoundToTheService() {
    Opened o;
    o.f.main->show();
    QStringList statusWhilePlaying;
    // The hook runs when the sound service is handed a sound, so the status caption is recorded
    // while the sound plays rather than after it ends.
    o.f.h.sound.onPlayMemory = [&] { statusWhilePlaying << control<Caption>(*o.f.main, "status")->text(); };
    // A left double click on the second line, then the popup's item on the third.
    select(o.f.main, 1);
    SoundList* const wavlist = control<SoundList>(*o.f.main, "wavlist");
    // Both mouse events go to the centre of the second line's rectangle in the viewport, where the
    // list takes its clicks.
    const QRect line = wavlist->lineRect(1);
    QTest::mousePress(wavlist->viewport(), Qt::LeftButton, {}, line.center());
    QTest::mouseDClick(wavlist->viewport(), Qt::LeftButton, {}, line.center());
    select(o.f.main, 2);
    o.f.main->PopupMenu1Popup();
    control<QAction>(*o.f.main, "PLAYSound1")->trigger();

    // Two plays are expected: the double click on row 1 and the popup command on row 2. So i = 0
    // is compared with entry 1 (hum.wav) and i = 1 with entry 2 (roar.wav).
    const auto& played = o.f.h.sound.played;
    QCOMPARE(played.size(), std::size_t(2));
    const std::vector<FflEntry> entries = snd12Entries();
    for (std::size_t i = 0; i < 2; ++i) {
        // An empty path with a filled image means the sound was handed over from memory, not as a
        // file.
        QVERIFY(played[i].path.empty());
        QCOMPARE(std::string(played[i].image.begin(), played[i].image.end()), entries[i + 1].data);
    }
    QCOMPARE(statusWhilePlaying, (QStringList{"Playing hum.wav", "Playing roar.wav"}));
    // The service says nothing plays any more: the sound has ended.
    QCOMPARE(control<Caption>(*o.f.main, "status")->text(), QString("Ready"));
    QVERIFY(o.f.h.dialogs.shown().empty());
}

void SoundOpsTest::playReadError() {
    Opened o;
    select(o.f.main, 2);
    // The fast file lost its last sound behind the window's back.
    files::atomicWrite(o.disk, std::string_view(o.layout.bytes).substr(0, std::size_t(o.layout.dataPos[2]) + 10));
    // Row 2 is the sound that was cut to its first 10 bytes. Reading it fails, so nothing is
    // played and a single I/O error box is shown.
    o.f.main->wavlistDblClick();
    QVERIFY(o.f.h.sound.played.empty());
    QCOMPARE(o.f.h.dialogs.shown().size(), std::size_t(1));
    QCOMPARE(o.f.h.dialogs.shown()[0].kind, QString("ioerror"));
}

void SoundOpsTest::commandsWithoutASound_data() {
    QTest::addColumn<QString>("command");
    // Each of the five commands with nothing selected gives "No Wav Selected". Extract and import
    // with a selection but no open file give "No Fast File Open" instead.
    QTest::addColumn<bool>("fileShown");   // a sound selected, but the session has no fast file open
    QTest::addColumn<QString>("message");
    for (const char* c : {"play", "extract", "import", "extract menu", "import menu"})
        QTest::newRow(c) << QString(c) << false << "No Wav Selected";
    for (const char* c : {"extract", "import"})
        QTest::newRow((std::string(c) + " no file").c_str()) << QString(c) << true << "No Fast File Open";
}

void SoundOpsTest::commandsWithoutASound() {
    QFETCH(QString, command);
    QFETCH(bool, fileShown);
    QFETCH(QString, message);
    Opened o;
    if (fileShown) {
        // The session keeps a selected row 1 but has no fast file. In the other branch the
        // window's own view is reset, which leaves nothing selected.
        o.f.main->session().resetView();
        o.f.main->session().select(1);
    } else {
        o.f.main->ResetFastFileView();
    }
    // The bar is shown first so that an import refused for lack of a file can be checked to hide
    // it again (see the last check).
    control<QProgressBar>(*o.f.main, "progressbar")->show();
    const std::map<QString, const char*> actions{{"play", "PLAYSound1"},          {"extract", "Extract1"},
                                                 {"import", "Import1"},             {"extract menu", "ExtractWav2"},
                                                 {"import menu", "ImportWav2"}};
    QAction* action = control<QAction>(*o.f.main, actions.at(command));
    // The action is enabled by hand so that the test exercises the command's own guard and not the
    // state of the action.
    action->setEnabled(true);
    action->trigger();

    QCOMPARE(o.f.h.dialogs.texts(), QStringList{message});
    QCOMPARE(o.f.h.dialogs.shown()[0].kind, QString("message"));
    QVERIFY(o.f.h.sound.played.empty());
    // The folder still holds only the fast file: no backup and no temporary file was made.
    QCOMPARE(files::listDir(o.f.fastfileDir), std::vector<std::string>{"Snd12.ffl"});
    if (command.startsWith("import") && fileShown) QVERIFY(control<QProgressBar>(*o.f.main, "progressbar")->isHidden());
}

void SoundOpsTest::extractWritesTheSoundsBytes() {
    Opened o;
    select(o.f.main, 1);
    const std::string out = o.f.h.dir.file("out.wav");
    o.f.h.dialogs.answerPath(fromPath(out));
    o.f.main->PopupMenu1Popup();
    control<QAction>(*o.f.main, "Extract1")->trigger();

    // The expected bytes are taken from the fast file's layout at the sound's data offset, which
    // shows that extract copies exactly that range.
    QCOMPARE(readFile(out), rangeOf(o.layout.bytes, o.layout.dataPos[1], snd12Entries()[1].data.size()));
    QCOMPARE(o.f.h.dialogs.shown().size(), std::size_t(1));
    const auto& dialog = o.f.h.dialogs.shown()[0];
    QCOMPARE(dialog.kind, QString("save"));
    QCOMPARE(dialog.text, QString("Save Sound To File"));
    // The save dialog offers the sound's own name, hum.wav, as the file name.
    QCOMPARE(dialog.options.fileName, QString("hum.wav"));
    QCOMPARE(dialog.options.filter, QString("Sound (*.wav)|*.wav"));
    QCOMPARE(dialog.options.defaultExt, QString("wav"));
    QVERIFY(dialog.options.overwritePrompt);

    // An existing file of that name is replaced whole.
    o.f.h.dialogs.answerPath(fromPath(out));
    select(o.f.main, 0);
    // Row 0 is extracted through the toolbar's image button to the same path. The file then holds
    // only sound 0, with nothing left of the earlier, different sound.
    control<ImageButton>(*o.f.main, "extract")->onClick();
    QCOMPARE(readFile(out), snd12Entries()[0].data);
}

void SoundOpsTest::extractCancelAndErrors() {
    Opened o;
    select(o.f.main, 2);
    // This records what the harness folder holds, so a cancelled save can be shown to have created
    // nothing.
    const std::vector<std::string> before = files::listDir(o.f.h.dir.path());
    // The next file dialog returns Cancel.
    o.f.h.dialogs.answerCancel();
    QAction* const ExtractWav2 = control<QAction>(*o.f.main, "ExtractWav2");
    ExtractWav2->trigger();
    QCOMPARE(o.f.h.dialogs.shown().size(), std::size_t(1));  // the dialog only
    QCOMPARE(files::listDir(o.f.h.dir.path()), before);
    QCOMPARE(files::listDir(o.f.fastfileDir), std::vector<std::string>{"Snd12.ffl"});

    // A file that cannot be created: the I/O error box.
    o.f.h.dialogs.clear();
    // The folder "missing" does not exist, so the output file cannot be created.
    o.f.h.dialogs.answerPath(fromPath(o.f.h.dir.file("missing/out.wav")));
    ExtractWav2->trigger();
    QCOMPARE(o.f.h.dialogs.shown().size(), std::size_t(2));
    QCOMPARE(o.f.h.dialogs.shown()[1].kind, QString("ioerror"));

    // The sound is read before the dialog: a fast file too short for it fails with no dialog.
    o.f.h.dialogs.clear();
    // Row 2's data is cut to 10 bytes. The read fails first, so the only box is the I/O error and
    // no save dialog appears.
    files::atomicWrite(o.disk, std::string_view(o.layout.bytes).substr(0, std::size_t(o.layout.dataPos[2]) + 10));
    ExtractWav2->trigger();
    QCOMPARE(o.f.h.dialogs.shown().size(), std::size_t(1));
    QCOMPARE(o.f.h.dialogs.shown()[0].kind, QString("ioerror"));
}

void SoundOpsTest::importRebuildsAndReloads() {
    Opened o;
    select(o.f.main, 1);
    const std::string wav = wavBytes({44100, 2, 16, 300, 1, 'w'});
    // The mixed-case extension is still taken as a WAV, unlike the refused names in
    // importRefusals.
    const std::string wavPath = o.f.h.dir.write("in/ROAR.Wav", wav);
    // Making the file read-only exercises the "Is Read Only, Fixing" step, and the check below
    // confirms the flag was cleared.
    files::setReadOnly(wavPath, true);
    // Only the lines this import adds are compared, starting from the log's current length.
    const qsizetype logBefore = o.f.log().size();
    o.f.h.dialogs.answerPath(fromPath(wavPath));
    control<QProgressBar>(*o.f.main, "progressbar")->show();
    control<ImageButton>(*o.f.main, "import")->onClick();

    const QString w = fromPath(wavPath);
    // The order is: the backup (logged with the upper-case name), the read-only fix, the import,
    // then the reopen of the rebuilt file.
    QCOMPARE(o.f.log().mid(logBefore),
             (QStringList{"SND12.FFL Backed Up", w + " Is Read Only, Fixing", "Importing " + w + " To Overwrite hum.wav In Snd12.ffl",
                          "Attempting to open " + o.path, "File Id = RFFL", "Is A Fast File"}));
    QVERIFY(!files::isReadOnly(wavPath));

    QCOMPARE(o.f.h.dialogs.shown().size(), std::size_t(1));
    const auto& dialog = o.f.h.dialogs.shown()[0];
    QCOMPARE(dialog.kind, QString("open"));
    QCOMPARE(dialog.text, QString("Select Sound To Import"));
    QCOMPARE(dialog.options.filter, QString("Sound Files (*.wav)|*.wav"));
    QCOMPARE(dialog.options.defaultExt, QString("wav"));

    // The fast file is the one the sounds would make with the WAV in the second place.
    std::vector<FflEntry> entries = snd12Entries();
    entries[1].data = wav;
    QCOMPARE(readFile(o.disk), rfflBytes(entries));
    // The backup holds the fast file as it was before the import.
    QCOMPARE(readFile(o.folderFile("Snd12.bak")), o.layout.bytes);
    QVERIFY(!o.tmpLeft());

    // Reloaded: the list shows the sound replaced, and every sound plays its bytes.
    QCOMPARE(control<SoundList>(*o.f.main, "wavlist")->count(), 3);
    QCOMPARE(control<SoundList>(*o.f.main, "wavlist")->currentRow(), 1);
    // The listing was read again from disk, since the second record now has the WAV's length.
    QCOMPARE(o.f.main->session().listing().wavrec[1].length, std::int32_t(wav.size()));
    QCOMPARE(control<Caption>(*o.f.main, "status")->text(), QString("Ready"));
    QVERIFY(control<QProgressBar>(*o.f.main, "progressbar")->isHidden());
    // Each row is played. Row 1 must give the imported WAV and rows 0 and 2 their original bytes.
    for (int i = 0; i < 3; ++i) {
        select(o.f.main, i);
        o.f.main->wavlistDblClick();
        const auto& image = o.f.h.sound.played.back().image;
        QCOMPARE(std::string(image.begin(), image.end()), entries[std::size_t(i)].data);
    }
}

void SoundOpsTest::importAgainKeepsTheFirstBackup() {
    Opened o;
    const std::string wavPath = o.f.h.dir.write("in/roar.wav", wavBytes({22050, 1, 8, 10, 1, 'z'}));
    std::string afterFirst;
    // The same WAV is imported into row 2 twice. The second round logs that Snd12.bak exists
    // instead of backing up again, so the backup keeps the original bytes, not the result of the
    // first import.
    for (int round = 0; round < 2; ++round) {
        select(o.f.main, 2);
        const qsizetype logBefore = o.f.log().size();
        o.f.h.dialogs.answerPath(fromPath(wavPath));
        o.f.main->importClick();
        QCOMPARE(o.f.log().value(logBefore), round == 0 ? QString("SND12.FFL Backed Up") : QString("Backup Snd12.bak Exists"));
        if (round == 0) afterFirst = readFile(o.disk);
    }
    // Importing identical data again leaves the file byte for byte as the first import made it.
    QCOMPARE(readFile(o.disk), afterFirst);
    QCOMPARE(readFile(o.folderFile("Snd12.bak")), o.layout.bytes);
    QCOMPARE(files::listDir(o.f.fastfileDir), (std::vector<std::string>{"Snd12.bak", "Snd12.ffl"}));
}

void SoundOpsTest::importRefusals_data() {
    QTest::addColumn<QString>("chosen");   // "" for a cancelled dialog
    QTest::addColumn<QStringList>("boxes");
    // A cancelled dialog shows only the open box. A chosen name without a .wav extension also gets
    // "Select a WAV file!!".
    QTest::newRow("cancel") << QString() << QStringList{"Select Sound To Import"};
    QTest::newRow("roar.wv") << "roar.wv" << QStringList{"Select Sound To Import", "Select a WAV file!!"};
    QTest::newRow("no extension") << "roar" << QStringList{"Select Sound To Import", "Select a WAV file!!"};
}

void SoundOpsTest::importRefusals() {
    QFETCH(QString, chosen);
    QFETCH(QStringList, boxes);
    Opened o;
    select(o.f.main, 1);
    if (chosen.isEmpty()) o.f.h.dialogs.answerCancel();
    else o.f.h.dialogs.answerPath(fromPath(o.f.h.dir.write("in/" + toPath(chosen), wavBytes(22050, 1, 8, 10))));
    control<QProgressBar>(*o.f.main, "progressbar")->show();
    o.f.main->importClick();

    QCOMPARE(o.f.h.dialogs.texts(), boxes);
    QCOMPARE(readFile(o.disk), o.layout.bytes);
    // Even refused or cancelled imports leave Snd12.bak with the original bytes, so the backup is
    // made before the file is chosen.
    QCOMPARE(readFile(o.folderFile("Snd12.bak")), o.layout.bytes);
    QVERIFY(!o.tmpLeft());
    QCOMPARE(control<SoundList>(*o.f.main, "wavlist")->currentRow(), 1);  // not reloaded
    if (chosen.isEmpty()) QVERIFY(control<QProgressBar>(*o.f.main, "progressbar")->isHidden());
}

void SoundOpsTest::importRefusesWhatIsNotAWholeWav_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fault");
    QTest::newRow("text") << QByteArray("Roar, recorded at the zoo\n")
                          << "is not a WAV file: it does not begin with \"RIFF\".";
    const std::string wav = wavBytes(22050, 1, 8, 100);
    // The WAV is built with 100 bytes of data. Cutting the last 40 bytes of the file leaves 60 of
    // them, which is what the message reports.
    QTest::newRow("data cut short") << QByteArray::fromStdString(wav.substr(0, wav.size() - 40))
                                    << "is a truncated WAV file: its \"data\" chunk claims 100 bytes, only 60 are in the file.";
}

// Like "Select a WAV file!!": the fast file untouched, no tmp.ffl, the backup kept, no reload;
// the error box names the file and what is wrong with it.
void SoundOpsTest::importRefusesWhatIsNotAWholeWav() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fault);
    Opened o;
    select(o.f.main, 1);
    const QString wav = fromPath(o.f.h.dir.write("in/roar.wav", bytes.toStdString()));
    o.f.h.dialogs.answerPath(wav);
    o.f.main->importClick();

    // The error box gives the chosen path, a space, then the fault.
    QCOMPARE(o.f.h.dialogs.texts(), (QStringList{"Select Sound To Import", wav + " " + fault}));
    QCOMPARE(o.f.h.dialogs.shown().back().kind, QString("error"));
    QCOMPARE(readFile(o.disk), o.layout.bytes);
    QCOMPARE(readFile(o.folderFile("Snd12.bak")), o.layout.bytes);
    QVERIFY(!o.tmpLeft());
    QCOMPARE(control<SoundList>(*o.f.main, "wavlist")->currentRow(), 1);  // not reloaded
}

void SoundOpsTest::importBackupFailureAsks() {
    // Both answers to the backup question are tried, each on a fresh window and file.
    for (const bool goOn : {false, true}) {
        Opened o;
        select(o.f.main, 0);
        const std::string wav = wavBytes(22050, 1, 8, 10);
        const std::string wavPath = o.f.h.dir.write("in/a.wav", wav);
        // The yes/no box is answered with `goOn`. A WAV path is queued only when the import goes
        // on, because only then is the open dialog shown.
        o.f.h.dialogs.answerButton(goOn);
        if (goOn) o.f.h.dialogs.answerPath(fromPath(wavPath));
        faults::failStep(1);  // the backup's first block
        o.f.main->importClick();
        // The fault is disarmed at once, so the rebuild after "Yes" is not hit by it.
        faults::disarm();

        QCOMPARE(o.f.h.dialogs.shown()[0].kind, QString("erroryesno"));
        QStringList expected{"Cannot Backup Snd12.ffl Proceed?"};
        if (goOn) expected << "Select Sound To Import";
        QCOMPARE(o.f.h.dialogs.texts(), expected);
        // The failed backup leaves no partial Snd12.bak behind.
        QVERIFY(!files::exists(o.folderFile("Snd12.bak")));
        std::vector<FflEntry> entries = snd12Entries();
        if (goOn) entries[0].data = wav;
        // After "No" the file equals the untouched entries; after "Yes" sound 0 is the WAV.
        QCOMPARE(readFile(o.disk), rfflBytes(entries));
        QVERIFY(!o.tmpLeft());
    }
}

void SoundOpsTest::importWriteErrorLeavesTheFastFile() {
    Opened o;
    select(o.f.main, 1);
    // With a backup already present, the import skips backing up. That backup must come through
    // every failed and successful run unchanged.
    o.f.h.dir.write("game/fastfile/Snd12.bak", "old backup");
    const std::string wavPath = o.f.h.dir.write("in/a.wav", wavBytes(22050, 1, 8, 500));
    // Run `step` fails the step-th write step. A run whose steps number fewer than `step` sees no
    // fault and completes. For example, with 7 steps, runs 1 to 7 fail and run 8 goes through.
    for (int step = 1;; ++step) {
        o.f.h.dialogs.clear();
        o.f.h.dialogs.answerPath(fromPath(wavPath));
        faults::failStep(step);
        o.f.main->importClick();
        // The run reached the armed step exactly when stepsSeen() counts at least `step`.
        const bool failed = faults::stepsSeen() >= step;
        faults::disarm();
        if (!failed) break;  // every step has failed once; this run went through
        QCOMPARE(o.f.h.dialogs.shown().back().kind, QString("ioerror"));
        // After each failure the fast file is unchanged, no temporary file is left and the
        // selection stays on row 1.
        QCOMPARE(readFile(o.disk), o.layout.bytes);
        QVERIFY(!o.tmpLeft());
        QCOMPARE(control<SoundList>(*o.f.main, "wavlist")->currentRow(), 1);
        // This bound stops the loop when an import never gets past its failing steps.
        QVERIFY2(step < 50, "the import never finished");
    }
    QVERIFY(readFile(o.disk) != o.layout.bytes);
    QCOMPARE(readFile(o.folderFile("Snd12.bak")), std::string("old backup"));
}

void SoundOpsTest::importWhileAnotherYowlpadWritesTheFolder() {
    Opened o;
    select(o.f.main, 1);
    const std::string wav = wavBytes({22050, 1, 8, 400, 1, 'w'});
    const std::string wavPath = o.f.h.dir.write("in/new.wav", wav);
    // The folder is recorded as it was before the blocked import.
    const auto before = snapshotTree(o.f.fastfileDir, true);
    {
        // The lock wait is set short and the folder is held by another writer for the rest of this
        // block. Leaving the block releases both.
        ScopedEnv wait("YOWLPAD_LOCK_WAIT", "0.5");
        HeldFolder other(o.f.fastfileDir);
        o.f.h.dialogs.answerPath(fromPath(wavPath));
        o.f.main->importClick();
        // One box says why, naming the folder; nothing in the folder changed.
        const QString busy = fromPath(o.f.fastfileDir) + " is being changed by another Yowlpad; try again when it has finished";
        const QStringList texts = o.f.h.dialogs.texts();
        QVERIFY2(std::count_if(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(busy); }) == 1,
                 qPrintable("boxes shown: " + texts.join(" | ")));
        // The blocked import changed nothing in the folder, backup included.
        QVERIFY(snapshotTree(o.f.fastfileDir, true) == before);
    }

    // Once the other writer has finished, the same import goes through.
    o.f.h.dialogs.clear();
    o.f.h.dialogs.answerPath(fromPath(wavPath));
    o.f.main->importClick();
    // With the hold released, the same import replaces sound 1 and makes the backup from the
    // original bytes.
    std::vector<FflEntry> entries = snd12Entries();
    entries[1].data = wav;
    QCOMPARE(readFile(o.disk), rfflBytes(entries));
    QCOMPARE(readFile(o.folderFile("Snd12.bak")), o.layout.bytes);
}

void SoundOpsTest::importIntoCommonFfl() {
    MainWindowFixture f;
    // COMMON.FFL has its own record format, built here with two sounds; sound 1 (hum.wav) is
    // replaced.
    const std::vector<CommonRecord> records{{"drip.wav", wavBytes({22050, 1, 8, 30, 1, 'a'})},
                                            {"hum.wav", wavBytes({22050, 1, 8, 20, 1, 'b'})}};
    const QString path = f.writeFastFile("COMMON.FFL", commonBytes(records));
    f.main->OpenFastFile(path);
    control<SoundList>(*f.main, "wavlist")->setCurrentRow(1);
    const std::string wav = wavBytes({11025, 1, 8, 90, 1, 'n'});
    f.h.dialogs.answerPath(fromPath(f.h.dir.write("in/new.wav", wav)));
    const qsizetype logBefore = f.log().size();
    f.main->importClick();

    // Unlike the other fast files, this import shows "reloading" and "reloaded" boxes after the
    // open dialog.
    QCOMPARE(f.h.dialogs.texts(), (QStringList{"Select Sound To Import", "reloading", "reloaded"}));
    std::vector<CommonRecord> expected = records;
    expected[1].data = wav;
    QCOMPARE(files::readWholeFile(toPath(path)), commonBytes(expected));
    QCOMPARE(f.log().mid(logBefore, 2),
             (QStringList{"COMMON.FFL Backed Up", "Importing " + fromPath(f.h.dir.file("in/new.wav")) + " To Overwrite hum.wav In Common.ffl"}));
    // The backup is named Common.bak, although the file is spelled COMMON.FFL.
    QVERIFY(files::exists(files::join(f.fastfileDir, "Common.bak")));
    QCOMPARE(control<Caption>(*f.main, "status")->text(), QString("Ready"));
    QCOMPARE(control<SoundList>(*f.main, "wavlist")->count(), 2);
    QCOMPARE(f.main->session().listing().wavrec[1].length, std::int32_t(wav.size()));
    QVERIFY(control<QProgressBar>(*f.main, "progressbar")->isHidden());
}

void SoundOpsTest::importFromOutsideTheFolder() {
    MainWindowFixture f;
    const RfflLayout layout = rfflLayout(snd12Entries());
    // The fast file lies outside the game's fast file folder.
    const std::string elsewhere = f.h.dir.write("mods/Snd12.ffl", layout.bytes);
    f.main->OpenFastFile(fromPath(elsewhere));
    select(f.main, 0);
    const std::string wav = wavBytes(8000, 1, 8, 5);
    f.h.dialogs.answerPath(fromPath(f.h.dir.write("in/a.wav", wav)));
    f.main->importClick();

    std::vector<FflEntry> entries = snd12Entries();
    entries[0].data = wav;
    QCOMPARE(files::readWholeFile(elsewhere), rfflBytes(entries));
    // The backup is still written into the game's fast file folder, not next to the opened file,
    // and the mods folder keeps only the fast file.
    QCOMPARE(files::readWholeFile(files::join(f.fastfileDir, "Snd12.bak")), layout.bytes);
    QCOMPARE(files::listDir(f.h.dir.file("mods")), std::vector<std::string>{"Snd12.ffl"});
    // The session stays on the outside path and its listing shows the new length of sound 0.
    QCOMPARE(fromPath(f.main->session().openPath()), fromPath(elsewhere));
    QCOMPARE(f.main->session().listing().wavrec[0].length, std::int32_t(wav.size()));
}

void SoundOpsTest::restoreWindowAndMainWindow_data() {
    QTest::addColumn<QString>("how");
    // Each of the three ways of closing the window must bring the main window back.
    for (const char* how : {"close button", "title bar", "escape"}) QTest::newRow(how) << QString(how);
}

void SoundOpsTest::restoreWindowAndMainWindow() {
    QFETCH(QString, how);
    MainWindowFixture f;
    f.main->show();
    // The window is fetched before it is opened, so it can be checked once shown.
    Tpatchmgr* restore = f.app->window<Tpatchmgr>();
    control<QAction>(*f.main, "RestoreFastfiles1")->trigger();

    // Opening the window hands zoom.wav to the sound service.
    QCOMPARE(f.h.sound.fileNames().back(), QString("zoom.wav"));
    QVERIFY(restore->isVisible());
    QVERIFY(!restore->isModal());
    // The window is a non-modal tool window, and the main window is hidden while it is open.
    QVERIFY(restore->windowFlags().testFlag(Qt::Tool));
    QCOMPARE(restore->windowTitle(), QString("Restore Fastfiles"));
    QVERIFY(!f.main->isVisible());
    // No backups: an empty list and nothing to restore.
    QCOMPARE(control<QListWidget>(*restore, "baklistdir")->count(), 0);
    QVERIFY(!control<QPushButton>(*restore, "rest")->isEnabled());

    if (how == "close button") control<QPushButton>(*restore, "BitBtn1")->click();
    else if (how == "title bar") restore->close();
    else QTest::keyClick(restore, Qt::Key_Escape);
    QVERIFY(!restore->isVisible());
    QVERIFY(f.main->isVisible());
}

void SoundOpsTest::restoreFlow() {
    // The fast file is spelled "SND12.FFL" while its backup is "Snd12.bak". The backup is matched
    // to it regardless of case.
    Opened o("SND12.FFL");
    o.f.main->show();
    // The fast file was changed after its backup was made.
    o.f.h.dir.write("game/fastfile/Snd12.bak", o.layout.bytes);
    o.f.h.dir.write("game/fastfile/Other.BAK", "other");
    o.f.h.dir.write("game/fastfile/notes.txt", "x");
    files::atomicWrite(o.disk, "changed");
    Tpatchmgr* restore = o.f.app->window<Tpatchmgr>();
    o.f.main->PatchManager1Click();

    QStringList listed;
    QListWidget* const baklistdir = control<QListWidget>(*restore, "baklistdir");
    for (int i = 0; i < baklistdir->count(); ++i) listed << baklistdir->item(i)->text();
    // Backups are listed whatever the case of their extension, and notes.txt is left out.
    QCOMPARE(listed, (QStringList{"Other.BAK", "Snd12.bak"}));
    QVERIFY(control<QPushButton>(*restore, "rest")->isEnabled());

    // Nothing selected: nothing changes, not even the main window.
    control<QPushButton>(*restore, "rest")->click();
    QCOMPARE(o.f.h.dialogs.texts(), QStringList{"No Backup Selected"});
    QCOMPARE(control<Caption>(*o.f.main, "fflname")->text(), QString("SND12.FFL"));
    QCOMPARE(readFile(o.disk), std::string("changed"));

    o.f.h.dialogs.clear();
    // Row 1 is Snd12.bak.
    baklistdir->setCurrentRow(1);
    control<QPushButton>(*restore, "rest")->click();
    QCOMPARE(o.f.h.dialogs.texts(), QStringList{"Snd12.ffl Restored!"});
    QCOMPARE(readFile(o.disk), o.layout.bytes);
    // A restored backup is removed from the folder and from the list.
    QVERIFY(!files::exists(o.folderFile("Snd12.bak")));
    QCOMPARE(baklistdir->count(), 1);
    QCOMPARE(baklistdir->item(0)->text(), QString("Other.BAK"));
    // The main window drops the file it had open, so it does not show what was replaced under it.
    QCOMPARE(control<Caption>(*o.f.main, "fflname")->text(), QString("No FFL Opened"));
    QCOMPARE(control<SoundList>(*o.f.main, "wavlist")->count(), 0);
    // The backup's bytes went into the existing file under its own spelling, SND12.FFL.
    QCOMPARE(files::listDir(o.f.fastfileDir), (std::vector<std::string>{"Other.BAK", "SND12.FFL", "notes.txt"}));
    // The main window stays hidden while the restore window is open.
    QVERIFY(!o.f.main->isVisible());
}

// A backup cut short is never put over the fast file: the restore says why, and nothing moves.
void SoundOpsTest::restoreRefusesABackupThatIsNotWhole() {
    Opened o;
    // Only the first half of the fast file is kept as the backup.
    const std::string cut = o.layout.bytes.substr(0, o.layout.bytes.size() / 2);
    o.f.h.dir.write("game/fastfile/Snd12.bak", cut);
    Tpatchmgr* restore = o.f.app->window<Tpatchmgr>();
    o.f.main->PatchManager1Click();
    control<QListWidget>(*restore, "baklistdir")->setCurrentRow(0);
    control<QPushButton>(*restore, "rest")->click();

    QCOMPARE(o.f.h.dialogs.texts().size(), 1);
    QVERIFY2(o.f.h.dialogs.texts().front().startsWith("Snd12.bak is not a whole fast file"),
             qPrintable(o.f.h.dialogs.texts().front()));
    QCOMPARE(readFile(o.disk), o.layout.bytes);
    QCOMPARE(readFile(o.folderFile("Snd12.bak")), cut);
    // The refused backup stays in the list.
    QCOMPARE(control<QListWidget>(*restore, "baklistdir")->count(), 1);
}

void SoundOpsTest::restoreFailureKeepsTheBackup() {
    Opened o;
    // The backup is a whole fast file of one sound, so only the armed fault can make the restore
    // fail.
    const std::string backup = rfflBytes({{"sound\\Env\\Colony\\drip.wav", wavBytes({22050, 1, 16, 40, 1, 'z'})}});
    o.f.h.dir.write("game/fastfile/Snd12.bak", backup);
    Tpatchmgr* restore = o.f.app->window<Tpatchmgr>();
    o.f.main->PatchManager1Click();
    control<QListWidget>(*restore, "baklistdir")->setCurrentRow(0);
    // The restore's first write step fails.
    faults::failStep(1);
    control<QPushButton>(*restore, "rest")->click();
    faults::disarm();

    QCOMPARE(o.f.h.dialogs.texts(), QStringList{"Error Couldnt Restore..Possible Cause DiskFull?"});
    QCOMPARE(readFile(o.disk), o.layout.bytes);
    QCOMPARE(readFile(o.folderFile("Snd12.bak")), backup);
    QCOMPARE(control<QListWidget>(*restore, "baklistdir")->count(), 1);
    // Even when the restore fails, the main window has already closed its file.
    QCOMPARE(control<Caption>(*o.f.main, "fflname")->text(), QString("No FFL Opened"));
}

void SoundOpsTest::restoreWindowF1OpensTheHelp() {
    MainWindowFixture f;
    f.main->show();
    Tpatchmgr* restore = f.app->window<Tpatchmgr>();
    f.main->PatchManager1Click();
    // The help is whatever the main window's help command does: a dialog or the shell opening a file.
    const auto helpRequests = [&] { return f.h.dialogs.shown().size() + std::size_t(f.h.shell.opened.size()); };
    // Another function key asks for no help.
    QTest::keyClick(control<QListWidget>(*restore, "baklistdir"), Qt::Key_F2);
    QCOMPARE(helpRequests(), std::size_t(0));
    // F1 pressed on the window and on each of its controls, with or without Shift or Ctrl, gives
    // exactly one more help request each time.
    const struct { QWidget* target; Qt::KeyboardModifiers mods; } presses[] = {
        {restore, Qt::NoModifier},
        {control<QListWidget>(*restore, "baklistdir"), Qt::ShiftModifier},
        {control<QPushButton>(*restore, "rest"), Qt::ControlModifier},
        {control<QPushButton>(*restore, "BitBtn1"), Qt::NoModifier}};
    std::size_t expected = 0;
    for (const auto& p : presses) {
        QTest::keyClick(p.target, Qt::Key_F1, p.mods);
        QCOMPARE(helpRequests(), ++expected);
    }
    // Asking for help leaves the restore window open.
    QVERIFY(restore->isVisible());
}

// QTEST_MAIN makes the application and runs every slot. The moc include builds the meta-object
// code for the Q_OBJECT class declared in this file.
QTEST_MAIN(SoundOpsTest)
#include "soundops_test.moc"
