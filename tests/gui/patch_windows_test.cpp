// The patch builder, the destination picker and the main window's companion commands, with
// the test companion (tests/companion/fake_companion.cpp) standing in for the maker's programs.

#include "patch/companions.hpp"
#include "patch/handoff.hpp"
#include "tests/gui/support/companion.hpp"
#include "tests/gui/support/controls.hpp"
#include "tests/gui/support/mainwindow.hpp"
#include "tests/gui/support/reach.hpp"
#include "tests/support/fflbuilder.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/mainwindow/displays.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/patch/crpatchform.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/replaceform.hpp"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <functional>
#include <unistd.h>

using namespace yp;
using namespace yp::test;

namespace {

// Whether a process started with this launch record in its environment is running. The window
// starts companions detached and learns at once whether the program was executed, so right
// after a command returns, a companion it started is already in the process table (it lives
// for seconds): no pause is needed to see that nothing was started.
bool companionRunningFor(const QString& launchRecord) {
    // Each entry in a process's environ file is one whole NAME=value string between NUL bytes, so
    // only an exact match counts; a launch record whose path merely starts with this one is not
    // taken for it.
    const QByteArray wanted = "YP_FAKE_LAUNCH=" + launchRecord.toUtf8();
    // Every numeric entry under /proc is a process; other entries such as self or sys are skipped
    // by the number check below.
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        pid.toLongLong(&number);
        if (!number) continue;
        QFile environ(QStringLiteral("/proc/") + pid + QStringLiteral("/environ"));
        // A process that has ended, or whose environment cannot be read, is passed over rather
        // than failing the search.
        if (!environ.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& entry : environ.readAll().split('\0'))
            if (entry == wanted) return true;
    }
    return false;
}

// The arguments a started companion was given (after its pid and working folder).
QStringList launchedArguments(const QString& launchRecord) {
    const QList<QByteArray> lines = launchRecordLines(launchRecord);
    QStringList out;
    for (qsizetype i = 2; i < lines.size(); ++i) out << QString::fromUtf8(lines[i]);
    return out;
}

// A game of three fast files: COMMON.FFL, and two catalogue entries that share one internal
// path but are different files, so only the chosen line can tell them apart.
struct PatchGame {
    PatchGame() {
        f.writeFastFile("COMMON.FFL", commonBytes({{"door.wav", wavBytes(22050, 1, 8, 10)},
                                                   {"gun.wav", wavBytes(22050, 1, 8, 12)},
                                                   {"alarm.wav", wavBytes(22050, 1, 8, 14)}}));
        f.writeFastFile("MyLevel.ffl", rfflBytes({{"sound\\Env\\MyLevel\\wind.wav", wavBytes(22050, 1, 8, 20)},
                                                  {"sound\\Env\\MyLevel\\drip.wav", wavBytes(22050, 1, 8, 30)}}));
        f.writeFastFile("twin1.ffl", rfflBytes({{"sound\\Env\\Twin\\first.wav", wavBytes(22050, 1, 8, 20)}}));
        f.writeFastFile("twin2.ffl", rfflBytes({{"sound\\Env\\Twin\\second.wav", wavBytes(22050, 1, 8, 20)}}));
        f.writeFastFile("FFINFO.TXT",
                        "sound\\Env\\MyLevel;MyLevel.ffl\r\nsound\\Env\\Twin;twin1.ffl\r\nsound\\Env\\Twin;twin2.ffl\r\n");
        // The catalogue is read only after FFINFO.TXT and the files it names are written, and the
        // two windows are looked up after it is loaded.
        f.main->LoadCatalogue();
        builder = f.app->window<Tcrpatchform>();
        picker = f.app->window<Treplaceform>();
        // The folder holds the companion executables; registerCompanion stores it with a trailing
        // slash and links the executables into it.
        companionDir = f.h.dir.mkdir("companions");
    }

    // A WAV file to add to the patch; returns its full path.
    QString sourceWav(const std::string& name, std::uint32_t dataBytes = 100) const {
        // A 16-bit source whose data is dataBytes long; the file is 44 bytes longer than its data,
        // so 10 data bytes make the 54-byte member that createPatchHandsTheBlockOver expects.
        return fromPath(f.h.dir.write("wavs/" + name, wavBytes(22050, 1, 16, dataBytes)));
    }

    // Adds `wav` through Add and the picker: `steps` runs inside the shown picker, which is
    // then cancelled if the steps left it open.
    void add(const QString& wav, const std::function<void()>& steps) {
        // The answer is queued before Add runs, because Add opens the file dialog and takes this
        // path as its result.
        f.h.dialogs.answerPath(wav);
        // The zero-delay timer cannot fire until an event loop runs, which is the picker's modal
        // loop started by addwavbClick below; so the steps run while the picker is shown, and the
        // reject lets addwavbClick return even when the steps left the picker open.
        QTimer::singleShot(0, picker, [this, steps] {
            steps();
            if (picker->isVisible()) picker->reject();
        });
        builder->addwavbClick();
    }

    // Sets the box's line and then calls the picker's change handler, which fills replacelist for
    // that line, so the list is ready when this returns.
    void choose(int line) {
        control<QComboBox>(*picker, "THEFFL")->setCurrentIndex(line);
        picker->THEFFLChange();
    }

    // Chooses fast-file line `line`, then sound `row`, then OK.
    void addMember(const QString& wav, int line, int row) {
        // The row is set after choose, since choosing a line refills the sound list.
        add(wav, [this, line, row] {
            choose(line);
            control<QListWidget>(*picker, "replacelist")->setCurrentRow(row);
            picker->okbClick();
        });
    }

    // Registers the companion `tool` in `folder`; with `present` its executable there is the
    // test companion, otherwise nothing is there.
    void registerCompanion(const CompanionTool& tool, bool present) {
        // The key is created even when present is false, which gives the "no program" case: a
        // registered folder with no executable in it.
        f.h.memoryRegistry.store.createKey(tool.key, 0);
        f.h.memoryRegistry.store.setString(tool.key, kCompanionPathValue, companionDir + "/");
        // A symbolic link named as the tool's executable makes the window start the test companion
        // when it launches that tool.
        if (present) QFile::link(fakeCompanionPath(), fromPath(companionDir + "/" + tool.executable));
    }

    // Owns the harness and the application; builder and picker point into it and stay valid only
    // while it lives.
    MainWindowFixture f;
    Tcrpatchform* builder = nullptr;
    Treplaceform* picker = nullptr;
    std::string companionDir;
};

// Sets the test companion's environment for the programs started while it lives.
class CompanionEnv {
public:
    // The static counter gives each instance its own endpoint and files within one run, and the
    // process id keeps endpoints apart between test processes run at the same time.
    CompanionEnv(const TempDir& dir, const QString& result) {
        static int n = 0;
        // The same counter value names the endpoint, the received file and the launch record, so
        // all three belong to one instance.
        endpoint = QStringLiteral("yowlpad-patchwin-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++n);
        received = fromPath(dir.file("received-" + std::to_string(n) + ".bin"));
        launch = fromPath(dir.file("launch-" + std::to_string(n) + ".txt"));
        set("YP_FAKE_ENDPOINT", endpoint);
        set("YP_FAKE_RECEIVED", received);
        set("YP_FAKE_LAUNCH", launch);
        set("YP_FAKE_RESULT", result);
        set("YP_FAKE_LIFETIME_MS", QStringLiteral("20000"));
    }
    // Any companion this instance started is stopped before the variables go, so no later test
    // inherits either a running process or this instance's settings.
    ~CompanionEnv() {
        if (QFile::exists(launch)) stopLaunched(launch);
        for (const char* name : names_) qunsetenv(name);
    }
    // received is where the companion stores what came on the endpoint, and launch is its launch
    // record; a file that does not exist means nothing arrived or nothing was started.
    QString endpoint, received, launch;

private:
    // Only string literals are passed in, so the stored pointers stay valid until the destructor
    // unsets them.
    void set(const char* name, const QString& value) {
        qputenv(name, value.toUtf8());
        names_.push_back(name);
    }
    std::vector<const char*> names_;
};

} // namespace

class PatchWindowsTest : public QObject {
    Q_OBJECT

private slots:
    // Checked once before any test, so a missing companion fails here with the variable named
    // rather than in every companion test.
    void initTestCase() { QVERIFY2(QFileInfo(fakeCompanionPath()).isExecutable(), "YOWLPAD_FAKE_COMPANION not set"); }

    // --- The destination picker --------------------------------------------------------

    void pickerRecordsTheChosenSound_data() {
        // line is the picker's fast-file line and row the sound chosen in it; the remaining
        // columns hold what should be seen and what should be recorded.
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("statusWhileLoading");
        QTest::addColumn<QString>("tgtname");
        QTest::addColumn<QString>("tgtffl");
        // A catalogue line clicks as it does in the main window's box; "Common" opens silently.
        QTest::addColumn<QStringList>("heard");
        // The one sound expected when a catalogue line is chosen; the Common row expects none.
        const QStringList click{"click2.wav"};
        QTest::newRow("common, third sound, OK") << 0 << 2 << false << QStringList{"door.wav", "gun.wav", "alarm.wav"}
                                                 << "Ready" << "alarm.wav" << "COMMON.FFL" << QStringList{};
        QTest::newRow("catalogue file, double click")
            << 1 << 1 << true << QStringList{"wind.wav", "drip.wav"} << "Loading WavList Please Wait" << "drip.wav"
            << "MYLEVEL.FFL" << click;
        QTest::newRow("first of two lines with one path") << 2 << 0 << false << QStringList{"first.wav"}
                                                          << "Loading WavList Please Wait" << "first.wav" << "TWIN1.FFL"
                                                          << click;
        QTest::newRow("second of two lines with one path") << 3 << 0 << false << QStringList{"second.wav"}
                                                           << "Loading WavList Please Wait" << "second.wav" << "TWIN2.FFL"
                                                           << click;
    }
    // Each row builds its own game, so sounds, dialogs and members from one row never reach the
    // next.
    void pickerRecordsTheChosenSound() {
        QFETCH(int, line);
        QFETCH(int, row);
        QFETCH(bool, doubleClick);
        QFETCH(QStringList, listed);
        QFETCH(QString, statusWhileLoading);
        QFETCH(QString, tgtname);
        QFETCH(QString, tgtffl);
        QFETCH(QStringList, heard);

        PatchGame g;
        const QString wav = g.sourceWav("boom.wav");
        QStringList heardOnChoosing;
        QString seenWhileLoading;
        // Records the picker's status while rows arrive in the main window's list, which is while
        // a fast file loads; with the picker as the context object, the connection goes when the
        // picker does.
        QObject::connect(control<SoundList>(*g.f.main, "wavlist")->model(), &QAbstractItemModel::rowsInserted, g.picker,
                         [&] { seenWhileLoading = g.picker->statusText(); });
        QStringList shownList;
        g.add(wav, [&] {
            QCOMPARE(control<QLabel>(*g.picker, "srcwav")->text(), wav);
            QCOMPARE(listLines(control<QListWidget>(*g.picker, "replacelist")), QStringList());
            // Clears earlier sounds, so that only those played by choosing the line are counted.
            g.f.h.sound.played.clear();
            g.choose(line);
            heardOnChoosing = g.f.h.sound.fileNames();
            shownList = listLines(control<QListWidget>(*g.picker, "replacelist"));
            if (doubleClick) {
                QListWidget* list = control<QListWidget>(*g.picker, "replacelist");
                // The item rectangle maps to real positions only once the picker is on screen.
                QVERIFY(QTest::qWaitForWindowExposed(g.picker));
                const QPoint at = list->visualItemRect(list->item(row)).center();
                // The press of a double click comes first, as from a real mouse.
                QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            } else {
                control<QListWidget>(*g.picker, "replacelist")->setCurrentRow(row);
                g.picker->okbClick();
            }
        });

        // The values caught inside the picker are compared only after it has closed, so a failure
        // cannot leave the modal loop running.
        QCOMPARE(shownList, listed);
        QCOMPARE(heardOnChoosing, heard);
        QCOMPARE(seenWhileLoading, statusWhileLoading);
        QCOMPARE(g.picker->statusText(), QStringLiteral("Ready"));
        // The progress bar is hidden again once loading has finished.
        QVERIFY(!control<QProgressBar>(*g.f.main, "progressbar")->isVisible());
        // Only the file dialog was shown; choosing a sound raised no message.
        QCOMPARE(g.f.h.dialogs.texts(), QStringList{"Select A Wav To Add To Patch"});
        QCOMPARE(g.f.h.dialogs.shown().front().options.filter, QStringLiteral("Sound Files (*.wav)|*.wav"));
        QCOMPARE(listLines(control<QListWidget>(*g.builder, "patchlist")), QStringList{wav});
        // The slot holds the source's file name, the chosen row, and the destination name and fast
        // file in their game form; on the MyLevel row the file is MYLEVEL.FFL.
        QCOMPARE(g.builder->members().slot(0),
                 (PatchR{"boom.wav", row, toGame(tgtname), toGame(tgtffl)}));
    }

    // OK with no sound picked shows "Select A Wav to REPLACE" and leaves the picker open;
    // cancelling afterwards records nothing, even with a row selected by then.
    void pickerRefusesOkWithoutASoundAndCancelRecordsNothing() {
        PatchGame g;
        const QString wav = g.sourceWav("boom.wav");
        bool stayedOpen = false;
        g.add(wav, [&] {
            g.choose(1);
            g.picker->okbClick();
            stayedOpen = g.picker->isVisible();
            control<QListWidget>(*g.picker, "replacelist")->setCurrentRow(0);
            // The cancel button, pressed while row 0 is selected.
            g.picker->Button2Click();
        });
        QVERIFY(stayedOpen);
        QCOMPARE(g.f.h.dialogs.texts(), (QStringList{"Select A Wav To Add To Patch", "Select A Wav to REPLACE"}));
        QCOMPARE(g.builder->members().count(), std::size_t(0));
        QCOMPARE(control<QListWidget>(*g.builder, "patchlist")->count(), 0);

        // A cancelled file dialog never shows the picker.
        g.f.h.dialogs.answerCancel();
        bool pickerShown = false;
        QTimer::singleShot(0, g.picker, [&] {
            pickerShown = g.picker->isVisible();
            if (pickerShown) g.picker->reject();
        });
        g.builder->addwavbClick();
        QCoreApplication::processEvents();
        QVERIFY(!pickerShown);
    }

    // The picker keeps its last line and sound between uses, and each member's slot stays paired
    // with its list line.
    void pickerKeepsItsChoiceAndSlotsFollowLines() {
        PatchGame g;
        const QStringList wavs{g.sourceWav("a.wav"), g.sourceWav("b.wav"), g.sourceWav("c.wav")};
        // MyLevel's second sound, drip.wav; the next add reopens the picker on that same choice.
        g.addMember(wavs[0], 1, 1);
        // Shown again: the same fast file and sound are chosen, so OK takes them at once.
        QString lineShown;
        QStringList soundsShown;
        g.add(wavs[1], [&] {
            lineShown = control<QComboBox>(*g.picker, "THEFFL")->currentText();
            soundsShown = listLines(control<QListWidget>(*g.picker, "replacelist"));
            g.picker->okbClick();
        });
        // Common's first sound, door.wav, recorded after the two MyLevel members.
        g.addMember(wavs[2], 0, 0);

        QCOMPARE(lineShown, QStringLiteral("sound\\Env\\MyLevel"));
        QCOMPARE(soundsShown, (QStringList{"wind.wav", "drip.wav"}));
        QCOMPARE(listLines(control<QListWidget>(*g.builder, "patchlist")), wavs);
        const std::vector<PatchR> expected{{"a.wav", 1, "drip.wav", "MYLEVEL.FFL"},
                                           {"b.wav", 1, "drip.wav", "MYLEVEL.FFL"},
                                           {"c.wav", 0, "door.wav", "COMMON.FFL"}};
        // Slot k and list line k name the same source, so the slot table and the list stay in
        // step.
        for (std::size_t k = 0; k < expected.size(); ++k) {
            QCOMPARE(g.builder->members().slot(k), expected[k]);
            QCOMPARE(fromPath(g.builder->members().line(k)), wavs[int(k)]);
        }
    }

    // --- The patch builder --------------------------------------------------------------

    void builderShowsAndRemovesMembers() {
        // Remove on an empty builder only reports it.
        PatchGame g;
        g.builder->remwavbClick();
        QCOMPARE(g.f.h.dialogs.texts(), QStringList{"No Entries In List"});

        const QStringList wavs{g.sourceWav("a.wav"), g.sourceWav("b.wav"), g.sourceWav("c.wav")};
        // MyLevel's wind.wav, then Common's gun.wav, then twin1's first.wav.
        g.addMember(wavs[0], 1, 0);
        g.addMember(wavs[1], 0, 1);
        g.addMember(wavs[2], 2, 0);
        g.f.h.dialogs.clear();

        // A click shows the member's slot.
        QListWidget* const patchlist = control<QListWidget>(*g.builder, "patchlist");
        const QLineEdit* const srcname = control<QLineEdit>(*g.builder, "srcname");
        // Row 1 is b.wav, aimed at Common's gun.wav.
        patchlist->setCurrentRow(1);
        QCOMPARE(srcname->text(), QStringLiteral("b.wav"));
        QCOMPARE(control<QLineEdit>(*g.builder, "tgtname")->text(), QStringLiteral("gun.wav"));
        QCOMPARE(control<QLineEdit>(*g.builder, "tgtffl")->text(), QStringLiteral("COMMON.FFL"));
        for (const char* box : {"srcname", "tgtname", "tgtffl"}) QVERIFY2(control<QLineEdit>(*g.builder, box)->isReadOnly(), box);

        // Nothing selected: nothing removed.
        patchlist->setCurrentRow(-1);
        g.builder->remwavbClick();
        QCOMPARE(g.builder->members().count(), std::size_t(3));

        // Removing the first: the later slots move down with their lines; the boxes empty.
        patchlist->setCurrentRow(0);
        QCOMPARE(srcname->text(), QStringLiteral("a.wav"));
        g.builder->remwavbClick();
        QCOMPARE(listLines(patchlist), (QStringList{wavs[1], wavs[2]}));
        QCOMPARE(g.builder->members().count(), std::size_t(2));
        QCOMPARE(g.builder->members().slot(0), (PatchR{"b.wav", 1, "gun.wav", "COMMON.FFL"}));
        QCOMPARE(g.builder->members().slot(1), (PatchR{"c.wav", 0, "first.wav", "TWIN1.FFL"}));
        // The slot freed at the end goes back to an empty PatchR.
        QCOMPARE(g.builder->members().slot(2), PatchR{});
        for (const char* box : {"srcname", "tgtname", "tgtffl"}) QVERIFY2(control<QLineEdit>(*g.builder, box)->text().isEmpty(), box);
        QVERIFY(g.f.h.dialogs.texts().isEmpty());
    }

    // The member the boxes show is the one Remove Wav removes, also when the window is shown
    // again and the list gets the keyboard focus before any line was picked (focus gives the
    // list a current line without selecting it).
    void builderRemovesWhatItShowsAfterBeingShownAgain() {
        // The builder is opened from the shown main window and waited for until exposed, because
        // focus and clicks need a window on screen.
        PatchGame g;
        g.f.main->show();
        const QStringList wavs{g.sourceWav("a.wav"), g.sourceWav("b.wav"), g.sourceWav("c.wav")};
        g.f.main->createpatchClick();
        QVERIFY(QTest::qWaitForWindowExposed(g.builder));
        // All three are aimed at MyLevel's wind.wav; only their source names differ.
        for (const QString& wav : wavs) g.addMember(wav, 1, 0);
        QListWidget* list = control<QListWidget>(*g.builder, "patchlist");
        const QLineEdit* const srcname = control<QLineEdit>(*g.builder, "srcname");
        // Closing and opening the builder again sets up the case where focus can give the list a
        // current line with nothing selected.
        g.builder->Button4Click();
        g.f.main->createpatchClick();
        QVERIFY(QTest::qWaitForWindowExposed(g.builder));

        // Tab focus makes row 0 current without selecting it; the boxes stay empty and Remove
        // changes nothing.
        list->setFocus(Qt::TabFocusReason);
        // A line shown without being picked would be a line Remove ignores.
        QCOMPARE(srcname->text(), QString());
        g.builder->remwavbClick();
        QCOMPARE(listLines(list), wavs);

        // Down picks the next line, a click another one: each is shown, then removed.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(srcname->text(), QStringLiteral("b.wav"));
        QTest::mouseClick(control<QPushButton>(*g.builder, "remb"), Qt::LeftButton);
        QCOMPARE(listLines(list), (QStringList{wavs[0], wavs[2]}));
        for (const char* box : {"srcname", "tgtname", "tgtffl"}) QVERIFY2(control<QLineEdit>(*g.builder, box)->text().isEmpty(), box);

        // Opened once more; row 1 is now c.wav, since b.wav was removed.
        g.builder->Button4Click();
        g.f.main->createpatchClick();
        QVERIFY(QTest::qWaitForWindowExposed(g.builder));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QCOMPARE(srcname->text(), QStringLiteral("c.wav"));
        QTest::mouseClick(control<QPushButton>(*g.builder, "remb"), Qt::LeftButton);
        QCOMPARE(listLines(list), QStringList{wavs[0]});
        QCOMPARE(g.builder->members().count(), std::size_t(1));
        QCOMPARE(g.builder->members().slot(0).srcname, std::string("a.wav"));
        // No removal above found the list empty.
        QVERIFY(g.f.h.dialogs.texts().filter("No Entries").isEmpty());
    }

    // The list is filled to PatchTable::kSlots through appendMember, without the picker; Add then
    // shows only the full message, asking for no file, and the count stays at kSlots.
    void builderRefusesAFullPatch() {
        PatchGame g;
        const QString wav = g.sourceWav("a.wav");
        for (std::size_t k = 0; k < PatchTable::kSlots; ++k) g.builder->appendMember(toPath(wav), {"a.wav", 0, "door.wav", "COMMON.FFL"});
        g.builder->addwavbClick();
        QCOMPARE(g.f.h.dialogs.texts(), QStringList{QString::fromStdString(patchFullMessage())});
        QCOMPARE(control<QListWidget>(*g.builder, "patchlist")->count(), int(PatchTable::kSlots));
    }

    // Opening the builder hides the main window, and leaving it shows that window again with no
    // fast file open; the members are still there when the builder is opened again.
    void builderClosesToAnEmptyMainWindowAndKeepsItsMembers() {
        PatchGame g;
        g.f.main->show();
        g.f.main->createpatchClick();
        QVERIFY(g.builder->isVisible());
        QVERIFY(!g.f.main->isVisible());

        const QStringList wavs{g.sourceWav("a.wav"), g.sourceWav("b.wav")};
        g.addMember(wavs[0], 1, 1);
        g.addMember(wavs[1], 0, 0);
        // The last add chose Common, which loaded that file into the main window.
        QCOMPARE(control<Caption>(*g.f.main, "fflname")->text(), QStringLiteral("Common.ffl"));

        g.builder->Button4Click();
        QVERIFY(!g.builder->isVisible());
        QVERIFY(g.f.main->isVisible());
        // The main window comes back with no fast file open and an empty sound list.
        QCOMPARE(control<Caption>(*g.f.main, "fflname")->text(), QStringLiteral("No FFL Opened"));
        QCOMPARE(control<SoundList>(*g.f.main, "wavlist")->count(), 0);

        g.f.main->createpatchClick();
        QVERIFY(g.builder->isVisible());
        QCOMPARE(listLines(control<QListWidget>(*g.builder, "patchlist")), wavs);
        QCOMPARE(g.builder->members().slot(1), (PatchR{"b.wav", 0, "door.wav", "COMMON.FFL"}));
        // Closing the window, not only its button, also brings the main window back.
        g.builder->close();
        QVERIFY(g.f.main->isVisible());
    }

    // --- Create Patch -------------------------------------------------------------------

    void createPatchHandsTheBlockOver_data() {
        QTest::addColumn<QString>("companion");  // "present", "missing key", "no program"
        QTest::addColumn<QString>("result");     // what the companion answers
        QTest::addColumn<bool>("sourcesExist");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("received");
        // A companion answering 1 takes the block with no message; an answer of 0, or a program
        // that cannot start, shows "ooer".
        QTest::newRow("taken") << "present" << "1" << true << QStringList{} << true;
        QTest::newRow("answered 0") << "present" << "0" << true << QStringList{"ooer"} << true;
        QTest::newRow("no program to start") << "no program" << "1" << true << QStringList{"ooer"} << false;
        QTest::newRow("key missing") << "missing key" << "1" << true << QStringList{"PATCHER NOT FOUND"} << false;
        // A missing source is found before the registry is read, so the I/O error shows even where
        // "PATCHER NOT FOUND" would otherwise come.
        QTest::newRow("a source is gone, key missing: the read fails first")
            << "missing key" << "1" << false << QStringList{"ioerror"} << false;
        QTest::newRow("a source is gone: nothing started") << "present" << "1" << false << QStringList{"ioerror"} << false;
    }
    void createPatchHandsTheBlockOver() {
        QFETCH(QString, companion);
        QFETCH(QString, result);
        QFETCH(bool, sourcesExist);
        QFETCH(QStringList, messages);
        QFETCH(bool, received);

        PatchGame g;
        CompanionEnv env(g.f.h.dir, result);
        // Sends the block to this instance's endpoint, which the companion started by this test
        // listens on.
        g.builder->handoffEndpoint = env.endpoint;
        if (companion != "missing key") g.registerCompanion(kPatchwright, companion == "present");

        // A 2000-byte member, so its size and bytes can be followed through the block.
        const QString boom = fromPath(g.f.h.dir.write("wavs/boom.wav", markedBytes(2000, 'z')));
        const QString second = g.sourceWav("second.wav", 10);
        // boom.wav goes to MyLevel's drip.wav and second.wav to Common's alarm.wav.
        g.addMember(boom, 1, 1);
        g.addMember(second, 0, 2);
        // Removed after it was added, so the patch is built with one source gone.
        if (!sourcesExist) QFile::remove(second);
        g.f.h.dialogs.clear();

        g.builder->createbClick();

        QStringList shown;
        // An I/O error box is recorded by its kind, because its text is the system's description.
        for (const auto& s : g.f.h.dialogs.shown()) shown << (s.kind == "ioerror" ? s.kind : s.text);
        QCOMPARE(shown, messages);
        QCOMPARE(QFile::exists(env.received), received);
        if (!received) return;

        // The companion writes what it received, so the frame can be checked byte by byte.
        const QByteArray frame = readFile(env.received);
        // The block worked out from its layout: "RFFL", the member count, then per member its
        // destination in a 260-byte field, its size and its bytes. The first member is aimed at
        // drip.wav of MyLevel.ffl, the second at alarm.wav of the common archive.
        const auto q32 = [](quint32 v) { return QByteArray::fromStdString(le32(v)); };
        // The catalogue member's destination is its full internal path, while the common member's
        // is only its file name.
        const QByteArray block = "RFFL" + q32(2) +
                                 QByteArray("sound\\Env\\MyLevel\\drip.wav").leftJustified(260, '\0') + q32(2000) +
                                 readFile(boom) + QByteArray("alarm.wav").leftJustified(260, '\0') + q32(54) +
                                 readFile(second);
        // 8 bytes for "RFFL" and the count, then per member a 260-byte name and a 4-byte size
        // (264), then its bytes: 8 + 264 + 2000 + 264 + 54 = 2590.
        QCOMPARE(block.size(), 8 + 264 + 2000 + 264 + 54);
        // The frame starts with the value 2, then the block's length, then the block itself from
        // offset 8.
        QCOMPARE(frame.left(4), q32(2));
        QCOMPARE(frame.mid(4, 4), q32(quint32(block.size())));
        QCOMPARE(frame.mid(8), block);
        // The first name field starts at offset 16: 8 bytes of frame header and 8 of block header.
        QCOMPARE(frame.mid(16, 260), QByteArray("sound\\Env\\MyLevel\\drip.wav").leftJustified(260, '\0'));
        // The second name starts after the first member's 264-byte header and its 2000 bytes: 8 +
        // 8 + 264 + 2000 = 2280.
        QCOMPARE(frame.mid(8 + 8 + 264 + 2000, 260), QByteArray("alarm.wav").leftJustified(260, '\0'));
        // The companion was started in its folder with "-nosplash".
        QCOMPARE(launchedArguments(env.launch), QStringList{"-nosplash"});
    }

    void createPatchRefusesAPathThatDoesNotFit() {
        PatchGame g;
        // "sound\" is 6 characters, so with the 250 x's the catalogue path is 256 long.
        const std::string longPath = "sound\\" + std::string(250, 'x');
        // The catalogue is replaced by one line whose path leaves no room for a sound name.
        g.f.writeFastFile("FFINFO.TXT", longPath + ";long.ffl\r\n");
        g.f.main->LoadCatalogue();
        CompanionEnv env(g.f.h.dir, "1");
        g.builder->handoffEndpoint = env.endpoint;
        // The companion is registered and present, so only the length check can stop the start.
        g.registerCompanion(kPatchwright, true);
        // 250 + 6 + "\" + "ab.wav" = 263 characters.
        g.builder->appendMember(toPath(g.sourceWav("a.wav")), {"a.wav", 0, "ab.wav", "LONG.FFL"});

        g.builder->createbClick();
        QCOMPARE(g.f.h.dialogs.shown().size(), std::size_t(1));
        QVERIFY2(g.f.h.dialogs.texts().front().contains("too long"), qPrintable(g.f.h.dialogs.texts().front()));
        // The path is refused before anything is started or sent: there is no launch record and
        // nothing was received.
        QVERIFY(!QFile::exists(env.launch));
        QVERIFY(!QFile::exists(env.received));
    }

    // --- Companion tools from the main window -------------------------------------------

    void companionToolsStartOrReportTheirKey_data() {
        QTest::addColumn<bool>("installer");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("choosePatch");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("started");
        QTest::addColumn<QStringList>("arguments");  // of the started program
        // Spaces and quotes in the path have to reach the installer as one argument, unchanged.
        const QString patch = "/home/u/My Patches/big 'one'.zfp";
        QTest::newRow("installer with a patch") << true << true << true << QStringList{"Install Fastfile Patch"} << true
                                                << QStringList{patch};
        QTest::newRow("installer, dialog cancelled") << true << true << false << QStringList{"Install Fastfile Patch"}
                                                     << false << QStringList{};
        // With the installer's key missing, only "Patch Installer" is shown, and no file dialog.
        QTest::newRow("installer key missing: no dialog") << true << false << true << QStringList{"Patch Installer"}
                                                          << false << QStringList{};
        // The texture tool starts with no dialog and no arguments.
        QTest::newRow("texture tool") << false << true << false << QStringList{} << true << QStringList{};
        QTest::newRow("texture tool key missing") << false << false << false << QStringList{"Texelgraft NOT FOUND"}
                                                  << false << QStringList{};
    }
    void companionToolsStartOrReportTheirKey() {
        QFETCH(bool, installer);
        QFETCH(bool, registered);
        QFETCH(bool, choosePatch);
        QFETCH(QStringList, shown);
        QFETCH(bool, started);
        QFETCH(QStringList, arguments);

        PatchGame g;
        CompanionEnv env(g.f.h.dir, "1");
        // Registers only the tool this row starts, so the other tool's key is always missing.
        if (registered) g.registerCompanion(installer ? kPatchfitter : kTexelgraft, true);
        if (installer) {
            if (choosePatch) g.f.h.dialogs.answerPath("/home/u/My Patches/big 'one'.zfp");
            else g.f.h.dialogs.answerCancel();
            g.f.main->instpatchClick();
        } else {
            g.f.main->Texelgraft1Click();
        }

        // The file dialog's title and the messages, in the order they were shown.
        QCOMPARE(g.f.h.dialogs.texts(), shown);
        if (installer && registered) {
            // The installer's file dialog shows only patch files and adds the zfp extension.
            const FileDialogOptions& o = g.f.h.dialogs.shown().front().options;
            QCOMPARE(o.filter, QStringLiteral("Zentrova FastFile Patch|*.zfp"));
            QCOMPARE(o.defaultExt, QStringLiteral("zfp"));
        }
        if (!started) {
            // Nothing was started: no process carries this record and no record was written.
            QVERIFY(!companionRunningFor(env.launch));
            QVERIFY(!QFile::exists(env.launch));
            return;
        }
        // The window starts companions detached and learns at once whether they ran, so the
        // process is already there when the command returns.
        QVERIFY(companionRunningFor(env.launch));
        // The companion is running; its launch record may still be on its way.
        waitForLaunchRecord(env.launch);
        // Stopped before the record is read, which ends the companion ahead of the checks below.
        stopLaunched(env.launch);
        QCOMPARE(launchedArguments(env.launch), arguments);
        QCOMPARE(QString::fromUtf8(readFile(env.launch).split('\n').value(1)),
                 QFileInfo(fromPath(g.companionDir)).canonicalFilePath());
    }
};

// Creates the application and runs every private slot of PatchWindowsTest in declaration order,
// each _data slot feeding the test of the same name.
QTEST_MAIN(PatchWindowsTest)
#include "patch_windows_test.moc"
