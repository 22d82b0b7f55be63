// The Sound Mods window on a generated game: packs that stack and come off again through the
// window, each write shown as its change list first and written with progress; Cancel in either
// writes nothing; a pack made for other sounds goes in only when the user says "install anyway";
// a launcher putting the vanilla files back is reported and the pack installs again; history
// and back to vanilla. Besides: the main window's import and apply leave restore points, and a
// change cut short is completed as the program starts. After every write each fast file is read
// by the game's rules (tests/support/gamerules) and every sound held against what it must be.

#include "mods/installed.hpp"
#include "mods/library.hpp"
#include "mods/pack.hpp"
#include "mods/transaction.hpp"
#include "platform/files.hpp"
#include "tests/gui/support/controls.hpp"
#include "tests/gui/support/mainwindow.hpp"
#include "tests/support/clirun.hpp"
#include "tests/support/modpacks.hpp"
#include "tests/support/othermeter.hpp"
#include "tests/support/readfile.hpp"
#include "tests/support/scopedenv.hpp"
#include "tests/support/snapshot.hpp"
#include "tests/support/tone.hpp"
#include "tests/support/wavgen.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/abcompare.hpp"
#include "ui/sound/applypackform.hpp"
#include "ui/sound/modchangesform.hpp"
#include "ui/sound/modsform.hpp"
#include "ui/sound/preparechoices.hpp"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <map>

using namespace yp;
using namespace yp::test;
using namespace yp::test::roundtrip;

namespace {

// What each fast file must hold: the vanilla sounds with the given ones in place.
using Expected = std::map<std::string, std::map<std::size_t, std::string>>;

// Empty when every fast file, read by the game's rules, holds what it must; else what is wrong.
QString wrongSounds(const ModsGame& g, const Expected& changed) {
    QStringList wrong;
    for (const auto& [file, vanilla] : ModsGame::vanillaSounds()) {
        const auto sounds = g.sounds(file);
        if (!sounds || sounds->size() != vanilla.size()) {
            wrong << QString::fromStdString(file) + " cannot be read by the game's rules";
            continue;
        }
        for (std::size_t i = 0; i < vanilla.size(); ++i) {
            const auto f = changed.find(file);
            const bool isChanged = f != changed.end() && f->second.count(i);
            if ((*sounds)[i] != (isChanged ? f->second.at(i) : vanilla[i]))
                wrong << QStringLiteral("%1 sound %2 is not %3").arg(QString::fromStdString(file)).arg(i)
                             .arg(isChanged ? "the pack's" : "vanilla");
        }
    }
    return wrong.join("; ");
}

// Saves a picture of `w` into $YOWLPAD_SHOTS, when set, to look at the window as a user would.
void shot(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("YOWLPAD_SHOTS");
    if (!dir.isEmpty()) w->grab().save(dir + "/" + name + ".png");
}

// The main window on the demo game, with the user's mods folder of its own.
struct ModsWindow {
    ModsGame g;   // and $XDG_DATA_HOME of its own
    ScopedEnv config{"XDG_CONFIG_HOME", g.dir().mkdir("config")};
    MainWindowFixture f;
    Tmodsform* mods = nullptr;
    std::map<std::string, std::string> vanilla;

    ModsWindow() {
        f.h.ctx->session().setGameDirectory(g.game());
        f.h.ctx->session().setFastFileFolder(g.fastFileDir());
        mods = f.main->findChild<Tmodsform*>("modsform");
        writePackFolder(g.dir().file("A"), "Alpha", "1.0", packA());
        writePackFolder(g.dir().file("B"), "Bravo", "2.1", packB());
        vanilla = snapshotTree(g.game());
        mods->refresh();
    }
    std::string a() const { return g.dir().file("A"); }
    std::string b() const { return g.dir().file("B"); }
    QTreeWidget* list(const char* name) const { return control<QTreeWidget>(*mods, name); }
    void click(const char* button) const { control<QPushButton>(*mods, button)->click(); }
    bool databaseMade() const { return files::exists(files::join(g.modsFolder(), mods::kDatabaseName)); }

    // Presses `button` with the change list answered by `steps` (OK unless they close it);
    // gives whether a change list was shown.
    bool throughChangeList(const char* button, const std::function<void(Tmodchanges*)>& steps = {}) {
        bool seen = false;
        QTimer::singleShot(0, mods, [&] {
            auto* dialog = mods->findChild<Tmodchanges*>("modchanges");
            if (!dialog || !dialog->isVisible()) return;
            seen = true;
            if (steps) steps(dialog);
            if (dialog->isVisible()) dialog->accept();
        });
        click(button);
        return seen;
    }
    // Installs the pack in `dir` through Install Folder, pressing OK in its change list.
    bool installFolder(const std::string& dir, const std::function<void(Tmodchanges*)>& steps = {}) {
        f.h.dialogs.answerPath(fromPath(dir));
        return throughChangeList("folderbutton", steps);
    }
    void selectPack(int row) const { list("packlist")->setCurrentItem(list("packlist")->topLevelItem(row)); }
    std::vector<mods::HistoryEntry> history() const {
        mods::Library library(mods::defaultFolder());
        return mods::history(library, g.fastFileDir());
    }
};

QTreeWidget* changeList(Tmodchanges* d) { return control<QTreeWidget>(*d, "changelist"); }

} // namespace

class SoundModsTest : public QObject {
    Q_OBJECT
private slots:
    void actionMenuOpensTheWindow();
    void packsStackAndComeOffBackToVanilla();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
    void packForOtherSoundsNeedsInstallAnyway();
    void soundsTheGameWouldNotPlayGoInConverted();
    void matchLoudnessInTheChangeList();
    void changedOutsideIsReportedAndInstallsAgain();
    void historyRestoreAndBackToVanilla();
    void importAndApplyLeaveRestorePoints();
    void aChangeCutShortIsCompletedAtStart();
};

void SoundModsTest::actionMenuOpensTheWindow() {
    ModsWindow w;
    QAction* item = control<QAction>(*w.f.main, "SoundMods1");
    QCOMPARE(item->text(), QString::fromUtf8("Sound &Mods\u2026"));
    bool shown = false;
    QTimer::singleShot(0, w.mods, [&] {
        shown = w.mods->isVisible();
        shot(w.mods, "mods-empty");
        w.click("closebutton");
    });
    item->trigger();
    QVERIFY(shown);
    QVERIFY2(control<QLabel>(*w.mods, "intro")->text().startsWith("No sound pack is installed in "),
             qPrintable(control<QLabel>(*w.mods, "intro")->text()));
    QCOMPARE(w.list("packlist")->topLevelItemCount(), 0);
    QVERIFY(!control<QPushButton>(*w.mods, "vanillabutton")->isEnabled());
    QVERIFY(!control<QPushButton>(*w.mods, "removebutton")->isEnabled());
    // Looking makes no database.
    QVERIFY(!w.databaseMade());
}

void SoundModsTest::packsStackAndComeOffBackToVanilla() {
    ModsWindow w;
    // A is installed from its folder, B from a .zip as downloaded (made by zip itself).
    const CliRun zipped = runProgram("zip", {"-q", "-r", w.g.dir().file("B.zip"), "."}, w.b());
    if (zipped.exitCode == 127) QSKIP("zip is not installed");
    QCOMPARE(zipped.exitCode, 0);

    bool rowsOk = false;
    QVERIFY(w.installFolder(w.a(), [&](Tmodchanges* d) {
        shot(d, "mods-changelist");
        const QStringList rows = rowTexts(changeList(d));
        rowsOk = rows.size() == 3 && rows[0].startsWith("hum.wav | Colony.ffl (1) | ") && rows[0].endsWith("| Alpha 1.0 | Yes") &&
                 rows[2].startsWith("hive_breath.wav | Hive.ffl (1) | ");
        QVERIFY2(rowsOk, qPrintable(rows.join("\n")));
        // The choices of how the pack's sounds are prepared, all cleared until the user ticks one.
        const prepare::Options offered = control<PrepareChoices>(*d, "preparechoices")->options();
        QVERIFY(!offered.any());
        QVERIFY(control<QCheckBox>(*d, "matchbox")->isVisible());
        QVERIFY(!control<QCheckBox>(*d, "anywaybox")->isVisible());
        QVERIFY(!control<QCheckBox>(*d, "convertbox")->isVisible());
    }));
    QVERIFY(rowsOk);
    QCOMPARE(wrongSounds(w.g, {{"Colony.ffl", {{1, kA1}, {3, kA3}}}, {"Hive.ffl", {{1, kAh}}}}), QString());
    QCOMPARE(w.f.logLinesStarting("Installed "), QStringList{"Installed Alpha 1.0: 3 Sounds In 2 Fast Files (Restore Point 1)"});

    w.f.h.dialogs.answerPath(fromPath(w.g.dir().file("B.zip")));
    QVERIFY(w.throughChangeList("installbutton"));
    QCOMPARE(w.f.h.dialogs.shown().back().kind, QString("open"));
    QCOMPARE(wrongSounds(w.g, {{"Colony.ffl", {{1, kA1}, {3, kB3}}}, {"Hive.ffl", {{1, kAh}}}, {"COMMON.FFL", {{2, kBc}}}}),
             QString());
    shot(w.mods, "mods-two-packs");
    control<QTabWidget>(*w.mods, "tabs")->setCurrentIndex(1);
    shot(w.mods, "mods-conflicts");
    control<QTabWidget>(*w.mods, "tabs")->setCurrentIndex(2);
    shot(w.mods, "mods-history");
    QCOMPARE(rowTexts(w.list("packlist")),
             (QStringList{"1 | Alpha | 1.0 | Tests | 3 | 1 | Installed", "2 | Bravo | 2.1 | Tests | 2 | 1 | Installed"}));
    QCOMPARE(rowTexts(w.list("conflictlist")), QStringList{"alarm.wav | Colony.ffl (3) | Bravo 2.1 | Alpha 1.0"});
    QCOMPARE(control<QTabWidget>(*w.mods, "tabs")->tabText(1), QString("Co&nflicts (1)"));
    QVERIFY(!control<QWidget>(*w.mods, "outsidebox")->isVisibleTo(w.mods));

    w.selectPack(0);
    QVERIFY(w.throughChangeList("removebutton"));
    QCOMPARE(wrongSounds(w.g, {{"Colony.ffl", {{3, kB3}}}, {"COMMON.FFL", {{2, kBc}}}}), QString());
    QCOMPARE(w.list("conflictlist")->topLevelItemCount(), 0);

    w.selectPack(0);
    QVERIFY(w.throughChangeList("removebutton"));
    QCOMPARE(snapshotTree(w.g.game()), w.vanilla);
    QCOMPARE(w.list("packlist")->topLevelItemCount(), 0);
    QCOMPARE(w.f.logLinesStarting("Removed "),
             (QStringList{"Removed Alpha 1.0: 2 Sounds In 2 Fast Files (Restore Point 3)",
                          "Removed Bravo 2.1: 2 Sounds In 2 Fast Files (Restore Point 4)"}));
    QVERIFY(w.f.h.dialogs.unanswered().isEmpty());
}

void SoundModsTest::cancelWritesNothing_data() {
    QTest::addColumn<bool>("inProgress");
    QTest::newRow("in the change list") << false;
    QTest::newRow("while writing") << true;
}

void SoundModsTest::cancelWritesNothing() {
    QFETCH(bool, inProgress);
    ModsWindow w;
    bool progressSeen = false;
    const auto steps = [&](Tmodchanges* d) {
        if (!inProgress) {
            d->reject();
            return;
        }
        // Cancel is pressed as soon as the write looks at the events.
        QTimer::singleShot(0, w.mods, [&] {
            if (auto* progress = w.mods->findChild<QProgressDialog*>("modsprogress")) {
                progressSeen = true;
                progress->cancel();
            }
        });
    };
    QVERIFY(w.installFolder(w.a(), steps));
    QCOMPARE(progressSeen, inProgress);
    // Byte for byte as it was, and nothing beside the game's files (no temporary file left).
    QCOMPARE(snapshotTree(w.g.game()), w.vanilla);
    QCOMPARE(w.list("packlist")->topLevelItemCount(), 0);
    QCOMPARE(w.f.logLinesStarting("Install"), QStringList{"Install Of Alpha 1.0 Cancelled, Nothing Written"});
    if (inProgress) QVERIFY(w.history().empty());
    else QVERIFY2(!w.databaseMade(), "a cancelled first install left a database");
}

void SoundModsTest::packForOtherSoundsNeedsInstallAnyway() {
    ModsWindow w;
    const std::string other = sha256Hex("some other hive sound");
    writePackFolder(w.g.dir().file("O"), "Other", "1", packA(other));

    // OK with the box clear is refused and the list stays; Cancel then writes nothing.
    bool listed = false;
    QVERIFY(w.installFolder(w.g.dir().file("O"), [&](Tmodchanges* d) {
        shot(d, "mods-other-originals");
        const QString text = control<QLabel>(*d, "mismatches")->text();
        listed = text.contains("Hive.ffl 1 hive_breath.wav: the pack expects " + QString::fromStdString(other.substr(0, 6)));
        QVERIFY2(listed, qPrintable(text));
        QVERIFY(control<QCheckBox>(*d, "anywaybox")->isVisible());
        // The sound made for another is marked in the list, the others not.
        QVERIFY(!changeList(d)->topLevelItem(2)->icon(0).isNull());
        QVERIFY(changeList(d)->topLevelItem(0)->icon(0).isNull());
        d->accept();
        QVERIFY(d->isVisible());
        d->reject();
    }));
    QVERIFY(listed);
    QCOMPARE(w.f.h.dialogs.kinds().back(), QString("error"));
    QVERIFY2(w.f.h.dialogs.texts().back().contains("tick \"Install anyway\""), qPrintable(w.f.h.dialogs.texts().back()));
    QCOMPARE(snapshotTree(w.g.game()), w.vanilla);

    QVERIFY(w.installFolder(w.g.dir().file("O"), [](Tmodchanges* d) { control<QCheckBox>(*d, "anywaybox")->setChecked(true); }));
    QCOMPARE(wrongSounds(w.g, {{"Colony.ffl", {{1, kA1}, {3, kA3}}}, {"Hive.ffl", {{1, kAh}}}}), QString());
    QCOMPARE(rowTexts(w.list("packlist")), QStringList{"1 | Other | 1 | Tests | 3 | 0 | Installed anyway"});

    w.selectPack(0);
    QVERIFY(w.throughChangeList("removebutton"));
    QCOMPARE(snapshotTree(w.g.game()), w.vanilla);
}

void SoundModsTest::soundsTheGameWouldNotPlayGoInConverted() {
    ModsWindow w;
    const std::string floatWav = makeWav({.rate = 22050, .channels = 2, .seconds = 0.05, .encoding = Encoding::Float32});
    writePackFolder(w.g.dir().file("F"), "Floaty", "1",
                    {{"Colony.ffl", 0, "drip.wav", kColonyPath, ModsGame::vanillaSha("Colony.ffl", 0), floatWav, ""}});

    QStringList rows;
    bool shownTicked = false, refusedCleared = false;
    QVERIFY(w.installFolder(w.g.dir().file("F"), [&](Tmodchanges* d) {
        rows = rowTexts(changeList(d));
        QCheckBox* convert = control<QCheckBox>(*d, "convertbox");
        shownTicked = convert->isVisibleTo(d) && convert->isChecked();
        convert->setChecked(false);
        d->accept();
        refusedCleared = d->isVisible();
        convert->setChecked(true);
    }));
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows[0].endsWith("| 0.050 s | Floaty 1 | 32-bit float samples; the game plays 8- or 16-bit PCM"), qPrintable(rows[0]));
    QVERIFY(shownTicked);
    QVERIFY(refusedCleared);
    QVERIFY2(w.f.h.dialogs.texts().contains(
                 "1 sound of the pack is not a sound the game plays: tick \"Convert sounds the game would not play\" to put "
                 "them in converted, or Cancel. Nothing was written."),
             qPrintable(w.f.h.dialogs.texts().join("\n")));

    // In converted: 16-bit PCM (format tag 1) the game plays, every other sound as it was.
    const std::string drip = (*w.g.sounds("Colony.ffl"))[0];
    QVERIFY(drip != ModsGame::vanillaSounds().at("Colony.ffl")[0]);
    QVERIFY(drip.size() > 36);
    QCOMPARE(drip.substr(20, 2), std::string("\x01\x00", 2));
    QCOMPARE(wrongSounds(w.g, {{"Colony.ffl", {{0, drip}}}}), QString());
    QCOMPARE(rowTexts(w.list("packlist")), QStringList{"1 | Floaty | 1 | Tests | 1 | 0 | Installed"});
}

// "Match loudness to the original" ticked in the change list: the pack's quiet recording goes
// in as loud as the sound it replaces, by another meter than the program's; the choice is kept
// for the next change list.
void SoundModsTest::matchLoudnessInTheChangeList() {
    if (!haveLoudnessTools()) QSKIP("sox, ffmpeg and espeak-ng are needed");
    ModsWindow w;
    const TempDir& d = w.g.dir();
    const std::string quiet = soxMade(d, "quiet.wav", {"-r", "22050", "-c", "2", "-b", "16", "synth", "1", "pinknoise", "vol", "0.02"});
    writePackFolder(d.file("Q"), "Quiet", "1",
                    {{"Colony.ffl", 1, "hum.wav", kColonyPath, ModsGame::vanillaSha("Colony.ffl", 1), readFile(quiet), ""}});
    const double humLufs = otherMeter(d.write("hum.wav", ModsGame::vanillaSounds().at("Colony.ffl")[1])).lufs;

    // A/B in the list: the sound as it is against the pack's, matched as the box says.
    bool compared = false;
    QVERIFY(w.installFolder(d.file("Q"), [&](Tmodchanges* c) {
        control<QCheckBox>(*c, "matchbox")->setChecked(true);
        QTimer::singleShot(50, c, [&] {
            auto* ab = c->findChild<Tabcompare*>("abcompare");
            if (!ab || !ab->isVisible()) return;
            compared = ab->side(0).wav == ModsGame::vanillaSounds().at("Colony.ffl")[1] && ab->side(1).measure.lufs &&
                       ab->side(0).measure.lufs && std::abs(*ab->side(1).measure.lufs - *ab->side(0).measure.lufs) < 0.5;
            ab->reject();
        });
        control<QPushButton>(*c, "abbutton")->click();
    }));
    QVERIFY(compared);
    const std::string hum = (*w.g.sounds("Colony.ffl"))[1];
    QVERIFY(std::abs(otherMeter(d.write("installed.wav", hum)).lufs - humLufs) < 0.5);
    QCOMPARE(wrongSounds(w.g, {{"Colony.ffl", {{1, hum}}}}), QString());
    QVERIFY(PrepareChoices::remembered(true).matchReference);
    QCOMPARE(w.f.logLinesStarting("Prepared ").size(), 1);

    // Taken off again, the original comes back byte for byte; the list tells how long it plays.
    w.selectPack(0);
    QStringList removing;
    QVERIFY(w.throughChangeList("removebutton", [&](Tmodchanges* c) { removing = rowTexts(changeList(c)); }));
    QCOMPARE(removing.size(), 1);
    QVERIFY2(removing[0].contains("| 0.700 s |"), qPrintable(removing[0]));
    QCOMPARE(wrongSounds(w.g, {}), QString());
}

void SoundModsTest::changedOutsideIsReportedAndInstallsAgain() {
    ModsWindow w;
    QVERIFY(w.installFolder(w.a()));
    // A launcher's "verify files" puts Colony.ffl back as it came.
    files::atomicWrite(w.g.fastFile("Colony.ffl"), w.vanilla.at("fastfile/Colony.ffl"));
    w.mods->refresh();
    shot(w.mods, "mods-changed-outside");
    QCOMPARE(rowTexts(w.list("packlist")),
             QStringList{"1 | Alpha | 1.0 | Tests | 3 | 0 | Changed outside Yowlpad: 2 sounds not installed"});
    QVERIFY(control<QWidget>(*w.mods, "outsidebox")->isVisibleTo(w.mods));
    const QString said = control<QLabel>(*w.mods, "outsidetext")->text();
    QVERIFY2(said.startsWith("Colony.ffl was changed outside Yowlpad: 2 sounds of Alpha 1.0 are no longer installed\n"),
             qPrintable(said));
    // Nothing was changed by looking.
    QCOMPARE(wrongSounds(w.g, {{"Hive.ffl", {{1, kAh}}}}), QString());

    // Install Again puts back only what is missing, from Yowlpad's store: the pack's folder is gone.
    std::filesystem::remove_all(w.a());
    bool intro = false;
    QVERIFY(w.throughChangeList("againbutton", [&](Tmodchanges* d) {
        intro = control<QLabel>(*d, "intro")->text() == "Installing Alpha 1.0 again puts back 2 sounds in 1 fast file that are no longer installed:";
        QVERIFY2(intro, qPrintable(control<QLabel>(*d, "intro")->text()));
        QCOMPARE(changeList(d)->topLevelItemCount(), 2);
    }));
    QVERIFY(intro);
    QCOMPARE(wrongSounds(w.g, {{"Colony.ffl", {{1, kA1}, {3, kA3}}}, {"Hive.ffl", {{1, kAh}}}}), QString());
    QCOMPARE(rowTexts(w.list("packlist")), QStringList{"1 | Alpha | 1.0 | Tests | 3 | 0 | Installed"});
    QVERIFY(!control<QWidget>(*w.mods, "outsidebox")->isVisibleTo(w.mods));

    // Put back from outside again, the pack's own archive installed over it does the same.
    files::atomicWrite(w.g.fastFile("Hive.ffl"), w.vanilla.at("fastfile/Hive.ffl"));
    writePackFolder(w.a(), "Alpha", "1.0", packA());
    QVERIFY(w.installFolder(w.a(), [](Tmodchanges* d) { QCOMPARE(changeList(d)->topLevelItemCount(), 1); }));
    QCOMPARE(wrongSounds(w.g, {{"Colony.ffl", {{1, kA1}, {3, kA3}}}, {"Hive.ffl", {{1, kAh}}}}), QString());
    QCOMPARE(w.f.logLinesStarting("Installed "),
             (QStringList{"Installed Alpha 1.0: 3 Sounds In 2 Fast Files (Restore Point 1)",
                          "Installed Alpha 1.0 Again: 2 Sounds In 1 Fast File (Restore Point 2)",
                          "Installed Alpha 1.0 Again: 1 Sound In 1 Fast File (Restore Point 3)"}));
}

void SoundModsTest::historyRestoreAndBackToVanilla() {
    ModsWindow w;
    QVERIFY(w.installFolder(w.a()));
    QVERIFY(w.installFolder(w.b()));
    QTreeWidget* history = w.list("historylist");
    QCOMPARE(history->topLevelItemCount(), 2);
    QVERIFY(history->topLevelItem(0)->text(2) == "install Bravo 2.1");
    QVERIFY(history->topLevelItem(1)->text(2) == "install Alpha 1.0");
    QCOMPARE(history->topLevelItem(1)->text(3), QString("3 sounds"));

    // Back to right after the first install: B's sounds go, A's come back.
    history->setCurrentItem(history->topLevelItem(1));
    QVERIFY(w.throughChangeList("restorebutton"));
    QCOMPARE(wrongSounds(w.g, {{"Colony.ffl", {{1, kA1}, {3, kA3}}}, {"Hive.ffl", {{1, kAh}}}}), QString());
    QCOMPARE(w.list("packlist")->topLevelItemCount(), 1);
    QCOMPARE(history->topLevelItemCount(), 3);

    QVERIFY(w.throughChangeList("vanillabutton", [](Tmodchanges* d) { QCOMPARE(changeList(d)->topLevelItemCount(), 3); }));
    QCOMPARE(snapshotTree(w.g.game()), w.vanilla);
    QCOMPARE(w.list("packlist")->topLevelItemCount(), 0);
    QCOMPARE(w.f.logLinesStarting("Back To "),
             (QStringList{"Back To Restore Point 1: 2 Sounds In 2 Fast Files (Restore Point 3)",
                          "Back To Vanilla: 3 Sounds In 2 Fast Files (Restore Point 4)"}));
    // Nothing left to do: it says so and writes nothing.
    QVERIFY(!w.throughChangeList("vanillabutton"));
    QCOMPARE(control<QLabel>(*w.mods, "statusline")->text(),
             QString("Nothing to do: every fast file already holds its original sounds."));
}

void SoundModsTest::importAndApplyLeaveRestorePoints() {
    ModsWindow w;
    // A user who has sound mods.
    { mods::Library made(mods::defaultFolder()); }
    const std::string colony = w.g.fastFile("Colony.ffl");
    QVERIFY(w.f.main->OpenFastFile(fromPath(colony)));

    select(w.f.main, 2);
    const std::string roar = noiseSound(6000, 11);
    w.f.h.dialogs.answerPath(fromPath(w.g.dir().write("in/roar.wav", roar)));
    w.f.main->importClick();
    QCOMPARE((*w.g.sounds("Colony.ffl"))[2], roar);

    const std::string pack = w.g.dir().mkdir("mypack");
    w.g.dir().write("mypack/alarm.wav", noiseSound(7000, 12));
    w.f.h.dialogs.answerPath(fromPath(pack));
    QTimer::singleShot(0, w.f.main, [&] {
        if (auto* d = w.f.main->findChild<Tapplypack*>("applypack")) d->accept();
    });
    control<QAction>(*w.f.main, "ApplyPack1")->trigger();
    QCOMPARE((*w.g.sounds("Colony.ffl"))[3], noiseSound(7000, 12));

    const std::vector<mods::HistoryEntry> history = w.history();
    QCOMPARE(history.size(), std::size_t(2));
    QCOMPARE(history[0].what, std::string("import roar.wav into Colony.ffl"));
    QCOMPARE(history[0].sounds.size(), std::size_t(1));
    QCOMPARE(history[0].sounds[0].index, std::size_t(2));
    QCOMPARE(history[1].what, std::string("apply mypack to Colony.ffl"));
    QCOMPARE(history[1].sounds.size(), std::size_t(1));
    QCOMPARE(history[1].sounds[0].name, std::string("alarm.wav"));

    // The window lists them, and going back past both puts the vanilla sounds back.
    w.mods->refresh();
    QCOMPARE(w.list("historylist")->topLevelItemCount(), 2);
    QVERIFY(w.throughChangeList("vanillabutton"));
    QCOMPARE(wrongSounds(w.g, {}), QString());
    // The main window lists the file the mods window wrote afresh.
    QCOMPARE(w.f.h.ctx->session().listing().identity, files::identityOf(colony));
}

void SoundModsTest::aChangeCutShortIsCompletedAtStart() {
    // An install cut short between its journal and its renames, in the user's mods folder.
    for (int step = 1; step < 500; ++step) {
        ModsGame g;
        writePackFolder(g.dir().file("A"), "Alpha", "1.0", packA());
        std::optional<mods::Library> library(std::in_place, mods::defaultFolder());
        const mods::OpenedPack pack(g.dir().file("A"), library->workFolder());
        const mods::Plan plan = mods::planInstall(*library, g.fastFileDir(), pack, {});
        if (!leftJournalled(*library, plan, step)) continue;
        library.reset();

        const ScopedEnv config("XDG_CONFIG_HOME", g.dir().mkdir("config"));
        MainWindowFixture f;
        QVERIFY2(!f.logLinesStarting("").filter("the change cut short was completed").isEmpty(), qPrintable(f.log().join("\n")));
        QCOMPARE(wrongSounds(g, {{"Colony.ffl", {{1, kA1}, {3, kA3}}}, {"Hive.ffl", {{1, kAh}}}}), QString());
        mods::Library after(mods::defaultFolder());
        mods::Statement left(after.db(), "SELECT COUNT(*) FROM journal");
        left.next();
        QCOMPARE(left.integer(0), std::int64_t(0));
        QCOMPARE(mods::installedPacks(after.db(), *after.game(g.fastFileDir(), false)).size(), std::size_t(1));
        return;
    }
    QFAIL("no step fell between the journal and the renames");
}

QTEST_MAIN(SoundModsTest)
#include "soundmods_test.moc"
