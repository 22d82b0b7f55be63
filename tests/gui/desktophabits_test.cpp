// What a user of any desktop program expects of the main window and the editor: dialogs that
// open where the user last was (across a restart), recent fast files, a safe place for Extract
// All, the replaced sound shown after an import, a status that says what plays, the usual keys,
// WAVs dropped on the list, several WAVs added at once, and durations beside the sounds.

#include "platform/files.hpp"
#include "tests/gui/support/controls.hpp"
#include "tests/gui/support/mainwindow.hpp"
#include "tests/gui/support/reach.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/readfile.hpp"
#include "tests/support/scopedenv.hpp"
#include "tests/support/tempdir.hpp"
#include "tests/support/wavgen.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/editor/newfflform.hpp"
#include "ui/mainwindow/displays.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/mainwindow/soundfilter.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/modsform.hpp"
#include "ui/sound/patchmgrform.hpp"
#include "ui/sound/propform.hpp"

#include <QAction>
#include <QDialog>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>
#include <functional>
#include <memory>

using namespace yp;
using namespace yp::test;

namespace {

// The settings of one user, kept across the fixtures of a test as across restarts.
struct UserHome {
    TempDir dir;
    ScopedEnv config{"XDG_CONFIG_HOME", dir.mkdir("config")};
    ScopedEnv home{"HOME", dir.mkdir("home")};
    QString folder(const std::string& name) const { return fromPath(dir.mkdir(name)); }
};

struct Opened {
    MainWindowFixture f;
    QString path;
    explicit Opened(const std::string& name = "Snd12.ffl") {
        path = f.writeFastFile(name, rfflBytes(snd12Entries()));
        QVERIFY(f.main->OpenFastFile(path));
        control<QProgressBar>(*f.main, "progressbar")->hide();
    }
    SoundList* list() const { return control<SoundList>(*f.main, "wavlist"); }
    QString status() const { return control<Caption>(*f.main, "status")->text(); }
};

// The initial folder of the file or folder dialog shown last, or of the first one.
QString dialogFolder(const ScriptedDialogs& dialogs, bool first = false) {
    QString folder = "(no dialog)";
    for (const auto& shown : dialogs.shown())
        if (shown.kind == "open" || shown.kind == "save" || shown.kind == "folder") {
            folder = shown.options.folder;
            if (first) break;
        }
    return folder;
}

// With YOWLPAD_SHOTS naming a folder, a picture of `window` as it shows now, to look at.
void saveShot(QWidget* window, const QString& suffix = {}) {
    const QString folder = qEnvironmentVariable("YOWLPAD_SHOTS");
    if (folder.isEmpty() || !window->isVisible()) return;
    window->grab().save(folder + "/" + window->objectName() + suffix + ".png");
}

// Shows the main window and makes it the active one, so its keys reach it.
void activate(QWidget* window) {
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void dropOn(QWidget* target, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    data.setUrls(urls);
    const QPointF at(10, 10);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
}

} // namespace

class DesktopHabitsTest : public QObject {
    Q_OBJECT
private slots:
    void eachDialogReopensWhereTheUserWas_data();
    void eachDialogReopensWhereTheUserWas();
    void openRecentAndTheLastFastFileAtStart();
    void extractAllProposesANewFolderOutsideTheGame();
    void extractAllAsksBeforeWritingAmongTheGamesOrSystemsFiles_data();
    void extractAllAsksBeforeWritingAmongTheGamesOrSystemsFiles();
    void extractSaysWhereItWrote();
    void importShowsTheReplacedSound();
    void dropOfAWavOnTheListImportsOverTheSelectedSound();
    void statusFollowsWhatPlays();
    void shortcuts_data();
    void shortcuts();
    void downFromTheFilterGoesIntoTheList();
    void editorAddsSeveralWavsAtOnce();
    void durationsBesideTheSounds();
    void changeListWrapsLongReasons();
    void noShownTextHoldsAnAmpersand();
    void everyMenuTitleOpensFromItsWord();
};

// Each kind of dialog: a first run chooses in a folder of the user's, the program ends, and
// the next run's dialog of that kind starts there. `run` starts the command and answers its
// first dialog with the path given (the folder, or a file in it).
void DesktopHabitsTest::eachDialogReopensWhereTheUserWas_data() {
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"fast file", "editor fast file", "import", "editor add", "extract", "apply pack",
                             "mods archive", "mods folder", "convert input", "convert output"})
        QTest::newRow(kind) << QString(kind);
}

void DesktopHabitsTest::eachDialogReopensWhereTheUserWas() {
    QFETCH(QString, kind);
    UserHome user;
    const QString mine = user.folder("mine");
    const QString elsewhere = user.folder("elsewhere");
    user.dir.write("elsewhere/in.wav", wavBytes({22050, 1, 16, 100, 1, 'i'}));
    const std::string wav = wavBytes({22050, 1, 16, 100, 1, 'm'});
    user.dir.write("mine/new.wav", wav);
    user.dir.write("mine/Snd13.ffl", rfflBytes(snd12Entries()));
    // A pack whose one sound is as in the fast file already: nothing to apply, no change list.
    user.dir.write("mine/pack/drip.wav", snd12Entries()[0].data);

    // Runs the command of this kind; `answer` answers the dialog of this kind.
    const auto run = [&](Opened& o, const std::function<void()>& answer) {
        ScriptedDialogs& d = o.f.h.dialogs;
        select(o.f.main, 1);
        if (kind == "fast file") {
            answer();
            control<QAction>(*o.f.main, "OpenFastFile1")->trigger();
        } else if (kind == "editor fast file") {
            answer();
            o.f.app->window<Tnewffl>()->Open1Click();
        } else if (kind == "import") {
            answer();
            o.f.main->importClick();
        } else if (kind == "editor add") {
            answer();
            o.f.app->window<Tnewffl>()->addwavbClick();
        } else if (kind == "extract") {
            answer();
            control<QAction>(*o.f.main, "ExtractWav2")->trigger();
        } else if (kind == "apply pack") {
            answer();
            control<QAction>(*o.f.main, "ApplyPack1")->trigger();
        } else if (kind == "mods archive") {
            answer();
            o.f.main->findChild<Tmodsform*>("modsform")->installArchive();
        } else if (kind == "mods folder") {
            answer();
            o.f.main->findChild<Tmodsform*>("modsform")->installFolder();
        } else if (kind == "convert input") {
            answer();
            d.answerCancel();
            control<QAction>(*o.f.main, "ConvertAudio1")->trigger();
        } else {
            d.answerPath(elsewhere + "/in.wav");
            answer();
            control<QAction>(*o.f.main, "ConvertAudio1")->trigger();
        }
    };
    // Converting asks for its input first, then where the output goes.
    const bool first = kind == "convert input";
    const std::map<QString, QString> chosen{{"fast file", mine + "/Snd13.ffl"},
                                            {"editor fast file", mine + "/Snd13.ffl"},
                                            {"import", mine + "/new.wav"},
                                            {"editor add", mine + "/new.wav"},
                                            {"extract", mine + "/out.wav"},
                                            {"apply pack", mine + "/pack"},
                                            // Chosen, then found not to be a pack: nothing is installed.
                                            {"mods archive", mine + "/Snd13.ffl"},
                                            {"mods folder", mine + "/pack"},
                                            {"convert input", mine + "/new.wav"},
                                            {"convert output", mine + "/converted.wav"}};
    QString firstFolder;
    {
        Opened o;
        run(o, [&] { o.f.h.dialogs.answerPath(chosen.at(kind)); });
        firstFolder = dialogFolder(o.f.h.dialogs, first);
    }
    // Nothing was remembered before: the first dialog did not start in the user's folder.
    QVERIFY2(firstFolder != mine, qPrintable(firstFolder));
    Opened again;
    run(again, [&] { again.f.h.dialogs.answerCancel(); });
    QCOMPARE(dialogFolder(again.f.h.dialogs, first), mine);

    // A folder since removed is not offered: the dialog starts where it would the first time.
    QVERIFY(QDir(mine).removeRecursively());
    Opened gone;
    run(gone, [&] { gone.f.h.dialogs.answerCancel(); });
    QVERIFY2(dialogFolder(gone.f.h.dialogs, first) != mine, qPrintable(dialogFolder(gone.f.h.dialogs, first)));
}

void DesktopHabitsTest::openRecentAndTheLastFastFileAtStart() {
    UserHome user;
    QStringList opened;
    {
        MainWindowFixture f;
        // Ten fast files, the fourth opened twice: each is listed once, the latest first, eight at most.
        for (int i = 1; i <= 10; ++i) {
            opened << fromPath(user.dir.write("ffl/Snd" + std::to_string(i) + ".ffl", rfflBytes(snd12Entries())));
            QVERIFY(f.main->OpenFastFile(opened.back()));
        }
        QVERIFY(f.main->OpenFastFile(opened[3]));
        // A file that is refused is not offered again.
        QVERIFY(!f.main->OpenFastFile(f.writeFastFile("Bad.ffl", "not a fast file at all")));

        QMenu* recent = control<QMenu>(*f.main, "Recent1");
        QCOMPARE(recent->menuAction()->text(), QString("Open &Recent"));
        QCOMPARE(control<QMenu>(*f.main, "m_file")->actions().indexOf(recent->menuAction()), 3);
        emit recent->aboutToShow();
        QStringList names;
        for (QAction* a : recent->actions()) names << a->toolTip();
        QCOMPARE(names, (QStringList{opened[3], opened[9], opened[8], opened[7], opened[6], opened[5], opened[4],
                                     opened[2]}));
        QVERIFY2(recent->actions()[1]->text().startsWith("&2 Snd10.ffl"), qPrintable(recent->actions()[1]->text()));
        if (!qEnvironmentVariableIsEmpty("YOWLPAD_SHOTS")) {
            for (QMenu* menu : {control<QMenu>(*f.main, "m_file"), recent, control<QMenu>(*f.main, "m_action")}) {
                menu->popup(QPoint(0, 0));
                saveShot(menu);
                menu->hide();
            }
        }

        // Choosing one opens it as the Open dialog would.
        recent->actions()[2]->trigger();
        QCOMPARE(control<Caption>(*f.main, "fflname")->text(), QString("Snd9.ffl"));
        QVERIFY(f.h.dialogs.shown().size() == 1 && f.h.dialogs.shown()[0].kind == "message");  // Bad.ffl's refusal
    }
    {
        // The next start, once the game is found, shows the file opened last.
        MainWindowFixture f;
        f.main->show();
        QTRY_COMPARE(control<Caption>(*f.main, "fflname")->text(), QString("Snd9.ffl"));
        QCOMPARE(toPath(opened[8]), f.main->session().openPath());
        QVERIFY(f.h.dialogs.shown().empty());
    }
    {
        // Gone since: nothing is opened, and nothing is said.
        QVERIFY(QFile::remove(opened[8]));
        MainWindowFixture f;
        f.main->show();
        QTest::qWait(50);
        QCOMPARE(control<Caption>(*f.main, "fflname")->text(), QString("No FFL Opened"));
        QVERIFY(f.h.dialogs.shown().empty());
        // With no file recent, the menu says so.
        QMenu* recent = control<QMenu>(*f.main, "Recent1");
        emit recent->aboutToShow();
        QVERIFY(!recent->actions().isEmpty());
    }
    {
        // Without a game found, the last file waits.
        MainWindowFixture f;
        f.h.ctx->session().setFastFileFolder("");
        f.main->show();
        QTest::qWait(50);
        QCOMPARE(control<Caption>(*f.main, "fflname")->text(), QString("No FFL Opened"));
    }
}

void DesktopHabitsTest::extractAllProposesANewFolderOutsideTheGame() {
    UserHome user;
    const QString home = fromPath(user.dir.file("home"));
    {
        Opened o;
        // The first time: a new folder named after the fast file, in the user's home.
        o.f.h.dialogs.answerPath(home + "/Snd12");
        // The progress window, while it shows, says where the sounds go.
        QString progressText;
        QTimer::singleShot(0, o.f.main, [&] {
            if (auto* progress = o.f.main->findChild<QProgressDialog*>("packprogress")) progressText = progress->labelText();
        });
        control<QAction>(*o.f.main, "ExtractAll1")->trigger();
        QCOMPARE(progressText, "Extracting the sounds of Snd12.ffl to " + home + "/Snd12...");
        QCOMPARE(o.f.h.dialogs.kinds(), (QStringList{"folder", "message"}));
        QCOMPARE(o.f.h.dialogs.shown()[0].options.folder, home + "/Snd12");
        QCOMPARE(o.f.h.dialogs.texts()[1], "Extracted 3 sounds of Snd12.ffl to " + home + "/Snd12.");
        QCOMPARE(files::listDir(toPath(home + "/Snd12")).size(), std::size_t(4));
        // The status and the log say where.
        QCOMPARE(o.status(), QString("Extracted to Snd12"));
        o.f.main->show();
        saveShot(o.f.main, "-extracted");
        QCOMPARE(control<Caption>(*o.f.main, "status")->toolTip(), home + "/Snd12");
        QCOMPARE(o.f.logLinesStarting("Extracted "), QStringList{"Extracted 3 Sounds Of Snd12.ffl To " + home + "/Snd12"});
    }
    {
        // The next time, and after a restart: beside the last target, named after this file.
        Opened o("Snd40.ffl");
        o.f.h.dialogs.answerCancel();
        control<QAction>(*o.f.main, "ExtractAll1")->trigger();
        QCOMPARE(o.f.h.dialogs.shown()[0].options.folder, home + "/Snd40");
        // A single sound extracted elsewhere moves the proposal there.
        const QString elsewhere = user.folder("elsewhere");
        o.f.h.dialogs.clear();
        select(o.f.main, 0);
        o.f.h.dialogs.answerPath(elsewhere + "/drip.wav");
        o.f.main->extractClick();
        o.f.h.dialogs.answerCancel();
        o.f.main->ExtractAll1Click();
        QCOMPARE(o.f.h.dialogs.shown().back().options.folder, elsewhere + "/Snd40");

        // A sound extracted into the game's folder is not where Extract All goes next.
        o.f.h.dialogs.clear();
        o.f.h.dialogs.answerPath(fromPath(o.f.gameDir) + "/drip.wav");
        o.f.main->extractClick();
        o.f.h.dialogs.answerCancel();
        o.f.main->ExtractAll1Click();
        QCOMPARE(o.f.h.dialogs.shown().back().options.folder, home + "/Snd40");
    }
}

void DesktopHabitsTest::extractAllAsksBeforeWritingAmongTheGamesOrSystemsFiles_data() {
    QTest::addColumn<QString>("where");   // GAME: the game's folder
    QTest::addColumn<QString>("says");
    QTest::newRow("game folder") << "GAME" << "inside the game's folder";
    QTest::newRow("its fast-file folder") << "GAME/fastfile/Snd12" << "inside the game's folder";
    QTest::newRow("root") << "/" << "a folder of the system";
    QTest::newRow("under usr") << "/usr/share/snd12" << "a folder of the system";
    QTest::newRow("etc") << "/etc" << "a folder of the system";
}

void DesktopHabitsTest::extractAllAsksBeforeWritingAmongTheGamesOrSystemsFiles() {
    QFETCH(QString, where);
    QFETCH(QString, says);
    for (const bool yes : {false, true}) {
        Opened o;
        const bool game = where.startsWith("GAME");
        // Only the game's folder is written in when the user says yes: the system's are not the test's to fill.
        if (yes && !game) break;
        const QString target = QString(where).replace("GAME", fromPath(o.f.gameDir));
        const auto before = files::listDir(o.f.gameDir);
        o.f.h.dialogs.answerPath(target);
        o.f.h.dialogs.answerButton(yes);
        control<QAction>(*o.f.main, "ExtractAll1")->trigger();
        QCOMPARE(o.f.h.dialogs.shown()[1].kind, QString("warningyesno"));
        const QString question = o.f.h.dialogs.texts()[1];
        QVERIFY2(question.startsWith(target + " is " + says) && question.endsWith("Extract there anyway?"),
                 qPrintable(question));
        if (!yes) {
            QCOMPARE(o.f.h.dialogs.shown().size(), std::size_t(2));
            if (game) QCOMPARE(files::listDir(o.f.gameDir), before);
            QVERIFY(o.f.logLinesStarting("Extracted").isEmpty());
        } else {
            QCOMPARE(o.f.h.dialogs.kinds(), (QStringList{"folder", "warningyesno", "message"}));
            QVERIFY(files::exists(files::join(toPath(target), "pack.json")));
        }
    }
}

void DesktopHabitsTest::extractSaysWhereItWrote() {
    Opened o;
    select(o.f.main, 2);
    const QString out = fromPath(o.f.h.dir.mkdir("out")) + "/mine.wav";
    o.f.h.dialogs.answerPath(out);
    control<QAction>(*o.f.main, "ExtractWav2")->trigger();
    QCOMPARE(readFile(toPath(out)), snd12Entries()[2].data);
    QCOMPARE(o.status(), QString("Extracted mine.wav"));
    QCOMPARE(control<Caption>(*o.f.main, "status")->toolTip(), out);
    QCOMPARE(o.f.logLinesStarting("Extracted "), QStringList{"Extracted roar.wav To " + out});
    // Cancelled: nothing is said to be written.
    o.f.h.dialogs.answerCancel();
    o.f.main->extractClick();
    QCOMPARE(o.f.logLinesStarting("Extracted ").size(), 1);
}

void DesktopHabitsTest::importShowsTheReplacedSound() {
    for (const int row : {1, 2}) {
        Opened o;
        select(o.f.main, row);
        const std::string wav = wavBytes({22050, 1, 16, 50, 1, 'n'});
        o.f.h.dialogs.answerPath(fromPath(o.f.h.dir.write("in/new.wav", wav)));
        o.f.main->importClick();
        QCOMPARE(o.f.main->session().listing().wavrec[std::size_t(row)].length, std::int32_t(wav.size()));
        QCOMPARE(o.list()->currentRow(), row);
        QCOMPARE(o.f.main->session().selected(), std::optional<std::size_t>(std::size_t(row)));
        QCOMPARE(control<Caption>(*o.f.main, "wavlabel")->text(), QString(row == 1 ? "hum.wav" : "roar.wav"));
        QCOMPARE(control<Caption>(*o.f.main, "lengthlabel")->text(), QString::number(wav.size()));
        QVERIFY(o.list()->selectionModel()->isSelected(o.list()->currentIndex()));
    }
}

void DesktopHabitsTest::dropOfAWavOnTheListImportsOverTheSelectedSound() {
    Opened o;
    select(o.f.main, 2);
    const std::string wav = wavBytes({22050, 1, 16, 70, 1, 'd'});
    const QString path = fromPath(o.f.h.dir.write("in/dropped.wav", wav));
    dropOn(o.list()->viewport(), {path});
    // Answered at once; the import follows once the drop is over.
    QCOMPARE(o.f.main->session().listing().wavrec[2].length, std::int32_t(snd12Entries()[2].data.size()));
    QTRY_COMPARE(o.f.main->session().listing().wavrec[2].length, std::int32_t(wav.size()));
    std::vector<FflEntry> entries = snd12Entries();
    entries[2].data = wav;
    QCOMPARE(readFile(toPath(o.path)), rfflBytes(entries));
    QCOMPARE(o.list()->currentRow(), 2);
    QVERIFY(o.f.h.dialogs.shown().empty());  // no dialog: the drop chose the file
    QCOMPARE(o.f.logLinesStarting("Importing "), QStringList{"Importing " + path + " To Overwrite roar.wav In Snd12.ffl"});

    // The usual questions: a WAV the game will not play asks first, and Cancel writes nothing.
    const std::string before = readFile(toPath(o.path));
    const QString unready = fromPath(o.f.h.dir.write("in/float.wav", makeWav({.encoding = Encoding::Float32})));
    o.f.h.dialogs.answerChoice("Cancel");
    dropOn(o.list()->viewport(), {unready});
    QTRY_COMPARE(o.f.h.dialogs.kinds(), QStringList{"choice"});
    QCOMPARE(readFile(toPath(o.path)), before);

    // Two at once: which one was meant is not guessed.
    o.f.h.dialogs.clear();
    dropOn(o.list()->viewport(), {path, unready});
    QTRY_COMPARE(o.f.h.dialogs.texts(), QStringList{"Only Drop ONE FILE!!"});
    QCOMPARE(readFile(toPath(o.path)), before);

    // A fast file dropped on the list opens, as anywhere on the window.
    o.f.h.dialogs.clear();
    const QString other = o.f.writeFastFile("Snd13.ffl", rfflBytes(snd12Entries()));
    dropOn(o.list()->viewport(), {other});
    QTRY_COMPARE(control<Caption>(*o.f.main, "fflname")->text(), QString("Snd13.ffl"));
}

void DesktopHabitsTest::statusFollowsWhatPlays() {
    Opened o;
    activate(o.f.main);
    select(o.f.main, 1);
    o.list()->setFocus();
    QStringList statusAsItStarts;
    o.f.h.sound.onPlayMemory = [&] { statusAsItStarts << o.status(); };
    // The sound service says the sound plays until the test says it has ended.
    o.f.h.sound.progress = 0.0;
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        const std::size_t before = o.f.h.sound.played.size();
        QTest::keyClick(o.list(), key);
        QCOMPARE(o.f.h.sound.played.size(), before + 1);
        QCOMPARE(o.status(), QString("Playing hum.wav"));
    }
    const auto& image = o.f.h.sound.played.back().image;
    QCOMPARE(std::string(image.begin(), image.end()), snd12Entries()[1].data);
    QCOMPARE(statusAsItStarts, QStringList(3, "Playing hum.wav"));
    // Escape stops it.
    const int stops = o.f.h.sound.stops;
    QTest::keyClick(o.list(), Qt::Key_Escape);
    QCOMPARE(o.f.h.sound.stops, stops + 1);
    QCOMPARE(o.status(), QString("Ready"));

    // A sound that ends by itself: "Ready" once it has.
    select(o.f.main, 2);
    QTest::keyClick(o.list(), Qt::Key_Space);
    QCOMPARE(o.status(), QString("Playing roar.wav"));
    saveShot(o.f.main, "-playing");
    QTest::qWait(250);
    QCOMPARE(o.status(), QString("Playing roar.wav"));
    o.f.h.sound.progress.reset();
    QTRY_COMPARE(o.status(), QString("Ready"));

    // Escape from the empty filter box stops the sound too; with a text there, it only clears it.
    o.f.h.sound.progress = 0.0;
    QTest::keyClick(o.list(), Qt::Key_Space);
    auto* filter = control<FilterBox>(*o.f.main, "wavfilter");
    filter->setFocus();
    QTest::keyClicks(filter, "r");
    QTest::keyClick(filter, Qt::Key_Escape);
    QCOMPARE(filter->text(), QString());
    QCOMPARE(o.status(), QString("Playing roar.wav"));
    QTest::keyClick(filter, Qt::Key_Escape);
    QCOMPARE(o.status(), QString("Ready"));

    // Space typed as the first letter of a name does not search for it.
    QCOMPARE(o.list()->currentRow(), 2);
}

void DesktopHabitsTest::shortcuts_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("action");    // the menu item that shows the key
    QTest::addColumn<QString>("shown");     // the dialog it opens ("" for none)
    QTest::newRow("Ctrl+O") << int(Qt::Key_O) << "OpenFastFile1" << "Open a Fast File";
    QTest::newRow("Ctrl+I") << int(Qt::Key_I) << "ImportWav2" << "Select Sound To Import";
    QTest::newRow("Ctrl+E") << int(Qt::Key_E) << "ExtractWav2" << "Save Sound To File";
    QTest::newRow("Ctrl+F") << int(Qt::Key_F) << "FindSound1" << "";
}

void DesktopHabitsTest::shortcuts() {
    QFETCH(int, key);
    QFETCH(QString, action);
    QFETCH(QString, shown);
    Opened o;
    activate(o.f.main);
    select(o.f.main, 1);
    const QKeySequence sequence(Qt::CTRL | Qt::Key(key));
    QCOMPARE(control<QAction>(*o.f.main, action.toLatin1().constData())->shortcut(), sequence);
    // From the list, as from the filter box: the keys are the window's.
    for (QWidget* from : std::initializer_list<QWidget*>{o.list(), control<FilterBox>(*o.f.main, "wavfilter")}) {
        o.f.h.dialogs.clear();
        o.list()->setFocus();
        from->setFocus();
        QTest::keyClick(from, Qt::Key(key), Qt::ControlModifier);
        if (shown.isEmpty()) {
            QCOMPARE(QApplication::focusWidget(), control<QWidget>(*o.f.main, "wavfilter"));
            QVERIFY(o.f.h.dialogs.shown().empty());
        } else {
            QCOMPARE(o.f.h.dialogs.texts(), QStringList{shown});
        }
    }
    // The menus show the keys beside their items: the image menus and the list's own.
    if (key != Qt::Key_F) {
        const QString text = sequence.toString(QKeySequence::NativeText);
        bool inMenu = false;
        for (QMenu* menu : o.f.main->findChildren<QMenu*>())
            for (QAction* a : menu->actions()) inMenu |= a->objectName() == action && a->shortcut() == sequence;
        QVERIFY(inMenu);
        const char* popupItem = key == Qt::Key_E ? "Extract1" : key == Qt::Key_I ? "Import1" : nullptr;
        if (popupItem) QCOMPARE(control<QAction>(*o.f.main, popupItem)->shortcut().toString(QKeySequence::NativeText), text);
    }
    QCOMPARE(control<QAction>(*o.f.main, "PLAYSound1")->shortcut(), QKeySequence(Qt::Key_Space));
}

void DesktopHabitsTest::downFromTheFilterGoesIntoTheList() {
    Opened o;
    activate(o.f.main);
    auto* filter = control<FilterBox>(*o.f.main, "wavfilter");
    filter->setFocus();
    QTest::keyClicks(filter, "ro");
    QTest::keyClick(filter, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(o.list()));
    // The one sound shown is the one the keys act on now.
    QCOMPARE(o.list()->currentRow(), 2);
    QCOMPARE(control<Caption>(*o.f.main, "wavlabel")->text(), QString("roar.wav"));
    o.f.h.sound.progress = 0.0;
    QTest::keyClick(o.list(), Qt::Key_Space);
    QCOMPARE(o.status(), QString("Playing roar.wav"));
}

void DesktopHabitsTest::editorAddsSeveralWavsAtOnce() {
    MainWindowFixture f;
    auto* editor = f.app->window<Tnewffl>();
    QAction* add = control<QAction>(*editor, "AddWav1");
    QVERIFY(add->shortcut() != QKeySequence(QKeySequence::SelectAll));
    QVERIFY(!add->shortcut().isEmpty());
    const QString one = fromPath(f.h.dir.write("wavs/one.wav", wavBytes({22050, 1, 16, 40, 1, 'o'})));
    const QString two = fromPath(f.h.dir.write("wavs/two.wav", wavBytes({22050, 1, 16, 50, 1, 't'})));
    const QString bad = fromPath(f.h.dir.write("wavs/three.wav", "not a wav"));
    f.h.dialogs.answerPaths({one, bad, two});
    editor->addwavbClick();
    auto* rows = control<QTreeWidget>(*editor, "ffl");
    // The one that is not a WAV is refused on its own; the others are added in order.
    QCOMPARE(rows->topLevelItemCount(), 2);
    QCOMPARE(rows->topLevelItem(0)->text(0), QString("one.wav"));
    QCOMPARE(rows->topLevelItem(1)->text(0), QString("two.wav"));
    QCOMPARE(f.h.dialogs.kinds().first(), QString("open"));
    QCOMPARE(f.h.dialogs.kinds().size(), 2);
}

void DesktopHabitsTest::durationsBesideTheSounds() {
    MainWindowFixture f;
    // One second of 16-bit mono at 22,050 Hz, and a quarter second of 8-bit stereo at 11,025 Hz.
    const std::vector<FflEntry> entries{{"sound\\Env\\Colony\\a-rather-long-name-of-a-sound-cut-short.wav",
                                         makeWav({.rate = 22050, .channels = 1, .frames = 22050})},
                                        {"sound\\Env\\Colony\\short.wav",
                                         makeWav({.rate = 11025, .channels = 2, .frames = 2756, .encoding = Encoding::Pcm8})}};
    QVERIFY(f.main->OpenFastFile(f.writeFastFile("Snd12.ffl", rfflBytes(entries))));
    auto* list = control<SoundList>(*f.main, "wavlist");
    QCOMPARE(soundLine(list, 0).toolTip, QString("sound\\Env\\Colony\\a-rather-long-name-of-a-sound-cut-short.wav\n1.00 s"));
    QCOMPARE(soundLine(list, 1).toolTip, QString("sound\\Env\\Colony\\short.wav\n0.250 s"));

    f.main->Properties1Click();
    select(f.main, 0);
    QCOMPARE(f.props->infoLines().value(4), QString("1.00 s"));
    select(f.main, 1);
    QCOMPARE(f.props->infoLines().value(4), QString("0.250 s"));
    auto* captions = control<QListWidget>(*f.props, "ListBox1");
    QCOMPARE(captions->item(4)->text(), QString("Duration:"));
}

// A reason too long for its column goes on over more lines of its row, whole, with the list
// no wider than before and nothing to scroll sideways to.
void DesktopHabitsTest::changeListWrapsLongReasons() {
    Opened o;
    const std::string pack = o.f.h.dir.mkdir("pack");
    // Too long for the game, in a format it does not play: two long reasons.
    o.f.h.dir.write("pack/drip.wav", makeWav({.rate = 48000, .channels = 2, .seconds = 3.0, .encoding = Encoding::Float32}));
    bool seen = false;
    QString reasons, duration;
    int rowHeight = 0, lineHeight = 0, textWidth = 0, cellWidth = 0;
    bool scrolls = true;
    QTimer::singleShot(0, [&] {
        auto* changes = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!changes) return;
        seen = true;
        auto* list = control<QTreeWidget>(*changes, "changelist");
        QTreeWidgetItem* row = list->topLevelItem(0);
        const int last = list->columnCount() - 1;
        reasons = row->text(last);
        duration = row->text(3);
        const QRect cell = list->visualRect(list->indexFromItem(row, last));
        rowHeight = cell.height();
        cellWidth = cell.width();
        lineHeight = list->fontMetrics().height();
        textWidth = list->fontMetrics().horizontalAdvance(reasons);
        scrolls = list->horizontalScrollBar()->isVisible() || cell.right() > list->viewport()->width();
        changes->reject();
    });
    o.f.h.dialogs.answerPath(fromPath(pack));
    control<QAction>(*o.f.main, "ApplyPack1")->trigger();
    QVERIFY(seen);
    QCOMPARE(duration, QString("3.00 s"));
    QVERIFY2(textWidth > cellWidth, qPrintable(reasons));  // it does need more than one line
    QVERIFY2(rowHeight >= lineHeight * (textWidth / cellWidth + 1), qPrintable(QString::number(rowHeight)));
    QVERIFY(!scrolls);
}

namespace {

// An '&' written to mark a key letter, shown as it is: "&OK", "Save &As". An ampersand
// between words ("Drag & Drop") reads as meant.
bool strayAmpersand(const QString& text) {
    static const QRegularExpression marked(QStringLiteral("&[^\\s&]"));
    return text.contains(marked);
}

// Every text of `w` and its children that the user reads as it is written: titles, tooltips,
// status tips, labels without a buddy, list, tree, box and header lines. (Button, menu and
// group captions take '&' as a key letter and never show it.)
void collectShownTexts(QWidget* w, QStringList& found) {
    const auto check = [&found, w](const QString& what, const QString& text) {
        if (strayAmpersand(text)) found << QStringLiteral("%1 %2: %3").arg(w->objectName(), what, text);
    };
    if (w->isWindow()) check("title", w->windowTitle());
    check("tooltip", w->toolTip());
    check("status tip", w->statusTip());
    if (auto* label = qobject_cast<QLabel*>(w); label && !label->buddy()) {
        QTextDocument doc;
        if (Qt::mightBeRichText(label->text()) && label->textFormat() != Qt::PlainText) doc.setHtml(label->text());
        else doc.setPlainText(label->text());
        check("label", doc.toPlainText());
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) check("placeholder", edit->placeholderText());
    if (auto* list = qobject_cast<QListWidget*>(w))
        for (int i = 0; i < list->count(); ++i) {
            check("list line", list->item(i)->text());
            check("list tooltip", list->item(i)->toolTip());
        }
    if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
        for (int c = 0; c < tree->columnCount(); ++c) check("header", tree->headerItem()->text(c));
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            for (int c = 0; c < tree->columnCount(); ++c) {
                check("tree line", tree->topLevelItem(i)->text(c));
                check("tree tooltip", tree->topLevelItem(i)->toolTip(c));
            }
    }
    if (auto* box = qobject_cast<QComboBox*>(w))
        for (int i = 0; i < box->count(); ++i) check("box line", box->itemText(i));
    for (QAction* a : w->actions()) {
        check("action tooltip", a->toolTip());
        check("action status tip", a->statusTip());
    }
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) collectShownTexts(child, found);
}

} // namespace

void DesktopHabitsTest::noShownTextHoldsAnAmpersand() {
    Opened o;
    o.f.main->show();
    select(o.f.main, 1);
    o.f.main->Properties1Click();
    // The sound list's lines and their tooltips, as its model gives them.
    for (int row = 0; row < o.list()->count(); ++row) {
        QVERIFY2(!strayAmpersand(o.list()->lineText(row)), qPrintable(o.list()->lineText(row)));
        QVERIFY2(!strayAmpersand(o.list()->lineToolTip(row)), qPrintable(o.list()->lineToolTip(row)));
    }
    // The menus' own fill-ins: the recent files.
    emit control<QMenu>(*o.f.main, "Recent1")->aboutToShow();
    QStringList found;
    // The Restore Fastfiles window with a backup's changes listed: an import made the backup.
    o.f.h.dialogs.answerPath(fromPath(o.f.h.dir.write("in/new.wav", wavBytes({22050, 2, 16, 4000, 1, 'n'}))));
    o.f.main->importClick();
    control<QAction>(*o.f.main, "RestoreFastfiles1")->trigger();
    auto* restore = o.f.app->window<Tpatchmgr>();
    control<QListWidget>(*restore, "baklistdir")->setCurrentRow(0);
    QCOMPARE(control<QTreeWidget>(*restore, "changes")->topLevelItemCount(), 1);
    collectShownTexts(restore, found);
    saveShot(restore);
    restore->close();
    // The change list of Apply Sound Pack, open while the walk runs.
    const std::string pack = o.f.h.dir.mkdir("pack");
    o.f.h.dir.write("pack/drip.wav", makeWav({.encoding = Encoding::Float32}));
    bool walked = false;
    QTimer::singleShot(0, [&] {
        auto* changes = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!changes) return;
        walked = true;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            collectShownTexts(window, found);
            saveShot(window);
        }
        changes->reject();
    });
    o.f.h.dialogs.answerPath(fromPath(pack));
    control<QAction>(*o.f.main, "ApplyPack1")->trigger();
    QVERIFY(walked);
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));

    // The help page, as the browser shows it.
    QTextDocument help;
    help.setHtml(QString::fromStdString(readFile(YOWLPAD_SOURCE_DIR "/resources/help/yowlpad.html")));
    const QStringList lines = help.toPlainText().split('\n');
    QStringList stray;
    for (const QString& line : lines)
        if (strayAmpersand(line)) stray << line;
    QVERIFY2(stray.isEmpty(), qPrintable(stray.join('\n')));
}

// The words of the image menu bar sit low in their pictures: a press anywhere on a word, top
// to bottom, opens its menu.
void DesktopHabitsTest::everyMenuTitleOpensFromItsWord() {
    MainWindowFixture f;
    f.main->show();
    QMenu* opened = nullptr;
    f.main->setPopupHook([&opened](QMenu* menu, const QPoint&) { opened = menu; });
    // The bar starts 164 pixels in; each title's picture spans [left, right) of it.
    const struct { const char* menu; int left, right; } titles[] = {
        {"m_file", 0, 58}, {"m_action", 58, 102}, {"m_view", 102, 138}, {"m_options", 138, 213}, {"m_help", 213, 309}};
    for (const auto& t : titles)
        for (const int y : {21, 24, 27})
            for (const int x : {(t.left + t.right) / 2 - 6, (t.left + t.right) / 2, (t.left + t.right) / 2 + 6}) {
                opened = nullptr;
                // A point of the window itself, inside its elliptic outline.
                QVERIFY(f.main->mask().contains(QPoint(164 + x, y)));
                pressAt(f.main, QPoint(164 + x, y));
                QVERIFY2(opened && opened->objectName() == t.menu,
                         qPrintable(QStringLiteral("%1 at %2,%3").arg(t.menu).arg(x).arg(y)));
            }
}

QTEST_MAIN(DesktopHabitsTest)
#include "desktophabits_test.moc"
