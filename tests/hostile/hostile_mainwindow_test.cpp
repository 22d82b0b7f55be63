// The damaged and hostile inputs of tests/hostile/ opened through the main window: fast files
// from the Open route and COMMON.FFL from the box, catalogues loaded into the box with every
// line chosen, and registry stores read at start-up. Each case must end (a watchdog ends the
// whole program when one runs past its time, so a hang fails rather than blocks), show a box
// whenever the file could not be read whole, and leave every file as it was.

#include "fastfile/commonffl.hpp"
#include "fastfile/rffl.hpp"
#include "platform/files.hpp"
#include "platform/registry.hpp"
#include "skin/skinfile.hpp"
#include "tests/gui/support/controls.hpp"
#include "tests/gui/support/mainwindow.hpp"
#include "tests/support/naive_rffl.hpp"
#include "tests/support/snapshot.hpp"
#include "tests/support/watchdog.hpp"
#include "ui/mainwindow/displays.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/propform.hpp"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QListWidget>
#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace yp;
using namespace yp::test;

namespace {



std::map<std::string, std::string> snapshot(const std::string& root) { return test::snapshotTree(root); }
std::vector<std::string> corpus(const std::string& folder) { return test::hostileInputs(folder); }

std::string caseName(const std::string& path) { return fs::path(path).filename().string(); }

// Clicks every sound in the list with the properties window open, so each one's details are
// read from the damaged file (the window reads them only for a properties window on show).
void clickEverySound(Tmainform* main, Tpropform* props) {
    props->show();
    const int n = std::min(control<SoundList>(*main, "wavlist")->count(), 400);
    for (int i = 0; i < n; ++i) {
        control<SoundList>(*main, "wavlist")->setCurrentRow(i);
        main->wavlistClick();
    }
}

// The boxes shown must carry words, and an I/O error box the system's description.
void checkBoxes(const ScriptedDialogs& dialogs, const std::string& what) {
    for (const auto& shown : dialogs.shown()) QVERIFY2(!shown.text.trimmed().isEmpty(), what.c_str());
}

// A box as the user sees it: its kind and its text.
using Box = std::pair<QString, QString>;
const Box kShortRead{"ioerror", "Read beyond end of file"};

// Every box shown is one expected for this input, and every expected one was shown.
void expectBoxes(const ScriptedDialogs& dialogs, const std::string& what, const std::set<Box>& expected) {
    std::set<Box> shown;
    for (const auto& box : dialogs.shown()) shown.insert({box.kind, box.text});
    for (const Box& box : shown)
        QVERIFY2(expected.count(box), qPrintable(QString::fromStdString(what) + ": unexpected box " + box.first + ": " + box.second));
    for (const Box& box : expected)
        QVERIFY2(shown.count(box), qPrintable(QString::fromStdString(what) + ": no box " + box.first + ": " + box.second));
}

// The boxes each damaged input must bring, worked out from how tests/hostile/generate.py builds
// it: a file cut short, or whose listed sounds' headers run past its end, is a short read; the
// wrong magic or kind is refused in a plain box; every other input opens without a word.
std::set<Box> expectedFastFileBoxes(const std::string& name) {
    static const std::set<std::string> shortReads = {
        "empty.ffl",  "three_bytes.ffl",     "header_only.ffl",       "cut_in_header.ffl",   "cut_in_first_name.ffl",
        "cut_in_second_name.ffl", "cut_in_table.ffl", "cut_in_last_sound.ffl", "cut_in_wav_header.ffl", "count_huge.ffl",
        "length_min.ffl", "name_dot_at_end.ffl", "name_without_dot.ffl", "name_without_nul.ffl", "no_riff_at_all.ffl",
        "oversized_sound_after_sound.ffl"};
    if (name == "graphics_kind.ffl") return {{"message", "FFL SELECTED IS A GRAPHICS FFL!!!"}};
    if (name == "not_rffl.ffl" || name == "magic_with_nul.ffl") return {{"message", "Not A Fast File - Incorrect Format"}};
    if (shortReads.count(name)) return {kShortRead};
    return {};
}

std::set<Box> expectedCommonBoxes(const std::string& name) {
    static const std::set<std::string> shortReads = {
        "empty.ffl", "one_byte.ffl", "lead_only.ffl", "cut_in_chunk_size.ffl", "not_a_wav.ffl", "chunk_past_end.ffl",
        "many_records.ffl", "many_empty_names.ffl"};
    if (shortReads.count(name)) return {kShortRead};
    return {};
}

} // namespace

class HostileMainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void damagedFastFiles();
    void damagedCommonArchives();
    void hostileCatalogues();
    void damagedRegistryStores();
    void damagedSkins();
    void pipesAndDevices_data();
    void pipesAndDevices();
};

void HostileMainWindowTest::damagedFastFiles() {
    const auto inputs = corpus("rffl");
    QVERIFY2(inputs.size() > 20, "the corpus is missing");
    for (const std::string& input : inputs) {
        const std::string what = "rffl/" + caseName(input);
        MainWindowFixture f;
        const QString path = f.writeFastFile("SND12.ffl", files::readWholeFile(input));
        const auto before = snapshot(f.gameDir);
        {
            Watchdog dog(what);
            f.main->OpenFastFile(path);
            clickEverySound(f.main, f.props);
        }
        // What the file holds, found the slow, obvious way rather than by the reader under test.
        const rffl::FastFileListing listing = naiveReadFastFile(toPath(path));
        checkBoxes(f.h.dialogs, what);
        expectBoxes(f.h.dialogs, what, expectedFastFileBoxes(caseName(input)));
        // The file this case names is the one the window tried, whatever followed.
        QCOMPARE(fromPath(f.main->session().openPath()), path);
        QVERIFY2(f.log().contains("Attempting to open " + path), what.c_str());
        // The list shows each sound found, in order, and stops where the file stops making sense.
        QStringList found;
        for (const WavRec& rec : listing.recs) found << fromGame(rec.name);
        QStringList listed;
        const SoundList* const wavlist = control<SoundList>(*f.main, "wavlist");
        for (int i = 0; i < wavlist->count(); ++i) listed << wavlist->lineText(i);
        QVERIFY2(listed == found, qPrintable(QString::fromStdString(what) + ": listed " + listed.mid(0, 5).join(',') +
                                               "... (" + QString::number(listed.size()) + "), found " +
                                               found.mid(0, 5).join(',') + "... (" + QString::number(found.size()) + ")"));
        QVERIFY2(snapshot(f.gameDir) == before, (what + ": a file changed").c_str());
    }
}

void HostileMainWindowTest::damagedCommonArchives() {
    for (const std::string& input : corpus("common")) {
        const std::string what = "common/" + caseName(input);
        MainWindowFixture f;
        const QString path = f.writeFastFile("common.ffl", files::readWholeFile(input));
        f.writeFastFile("FFINFO.TXT", "sound\\Env\\Colony;Colony.ffl\r\n");
        f.main->LoadCatalogue();
        const auto before = snapshot(f.gameDir);
        {
            Watchdog dog(what);
            control<QComboBox>(*f.main, "fflcombo")->setCurrentIndex(0);  // "Common"
            f.main->fflcomboChange();
            clickEverySound(f.main, f.props);
        }
        QCOMPARE(fromPath(f.main->session().openPath()), path);
        const commonffl::CommonListing listing = commonffl::readCommonFfl(toPath(path));
        checkBoxes(f.h.dialogs, what);
        expectBoxes(f.h.dialogs, what, expectedCommonBoxes(caseName(input)));
        // Every record found is listed, however many the archive holds.
        QVERIFY2(f.main->session().listing().wavrec.size() >= listing.recs.size(), what.c_str());
        QVERIFY2(snapshot(f.gameDir) == before, (what + ": a file changed").c_str());
    }
}

void HostileMainWindowTest::hostileCatalogues() {
    for (const std::string& input : corpus("catalogue")) {
        const std::string what = "catalogue/" + caseName(input);
        MainWindowFixture f;
        f.h.dir.write("game/outside.ffl", "RFFL but outside the fast-file folder");
        f.h.dir.write("game/fastfile/FFINFO.TXT", files::readWholeFile(input));
        const auto before = snapshot(f.h.dir.path());
        {
            Watchdog dog(what, std::chrono::seconds(20));
            f.main->LoadCatalogue();
            // Choosing a line opens every line of that path: a few hundred are enough to show it.
            // Each line in turn opens nothing outside the fast-file folder, not only the last.
            const QString inside = fromPath(f.fastfileDir) + "/";
            const int lines = std::min(control<QComboBox>(*f.main, "fflcombo")->count(), 200);
            for (int i = 1; i < lines; ++i) {
                control<QComboBox>(*f.main, "fflcombo")->setCurrentIndex(i);
                f.main->fflcomboChange();
                const QString open = fromPath(f.main->session().openPath());
                QVERIFY2(open.isEmpty() || (open.startsWith(inside) && !open.mid(inside.size()).contains('/')),
                         qPrintable(QString::fromStdString(what) + " line " + QString::number(i) + " opened " + open));
            }
        }
        checkBoxes(f.h.dialogs, what);
        QCOMPARE(f.h.terminations, 0);
        QVERIFY2(snapshot(f.h.dir.path()) == before, (what + ": a file changed").c_str());
    }
}

void HostileMainWindowTest::damagedRegistryStores() {
    for (const std::string& input : corpus("registry")) {
        const std::string what = "registry/" + caseName(input);
        TempDir d;
        const std::string text = files::readWholeFile(input);
        const std::string path = d.write("system.reg", text);
        RegistryStore parsed;
        const bool damaged = RegistryStore::parse(text, parsed).has_value();
        FileRegistry reg(path);
        Harness h(&reg);
        {
            Watchdog dog(what);
            Tmainform main(*h.ctx);
        }
        checkBoxes(h.dialogs, what);
        if (damaged) {
            // A damaged store is reported and never written over.
            QCOMPARE(h.dialogs.texts(), QStringList{"error opening created yowlpad key"});
            QVERIFY2(d.read("system.reg") == text, (what + ": the damaged store was written").c_str());
        } else {
            // A store the program can read takes the key and keeps what it had.
            QVERIFY2(h.dialogs.shown().empty(), what.c_str());
            QVERIFY2(reg.openKey("Software\\Zentrova\\Yowlpad"), what.c_str());
        }
    }
}

// Skins loaded into the main window: a skin file that ends early, a picture that is no bitmap
// or a missing skin.cfg stops the loading with a box that says why; picture names that lead
// outside the skin's folder find nothing. Pictures already loaded stay, no file is written.
void HostileMainWindowTest::damagedSkins() {
    for (const std::string& folder : corpus("skin")) {
        const std::string what = "skin/" + caseName(folder);
        MainWindowFixture f;
        const auto before = snapshot(folder);
        const auto programBefore = snapshot(f.h.dir.path());
        bool loaded = false;
        {
            Watchdog dog(what);
            loaded = f.main->LoadSkin(fromPath(folder));
        }
        checkBoxes(f.h.dialogs, what);
        if (caseName(folder) == "names_outside") {
            QVERIFY2(loaded && f.h.dialogs.shown().empty(), what.c_str());
        } else {
            QVERIFY2(!loaded, what.c_str());
            QCOMPARE(f.h.dialogs.shown().size(), std::size_t(1));
        }
        QVERIFY2(snapshot(folder) == before, what.c_str());
        QVERIFY2(snapshot(f.h.dir.path()) == programBefore, (what + ": a file changed").c_str());
    }
}

namespace {

// Puts a named pipe, or a link to /dev/zero, at `path` (replacing what was there).
bool makeSpecial(const std::string& path, bool pipe) {
    ::unlink(path.c_str());
    return (pipe ? ::mkfifo(path.c_str(), 0644) : ::symlink("/dev/zero", path.c_str())) == 0;
}

QString refusal(bool pipe) { return pipe ? "Not a regular file (a named pipe)" : "Not a regular file (a character device)"; }

void dropOn(Tmainform* main, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(300, 150), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main, &enter);
    QDropEvent event(QPointF(300, 150), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main, &event);
    QCoreApplication::sendPostedEvents();
}

} // namespace

void HostileMainWindowTest::pipesAndDevices_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<bool>("pipe");
    for (const char* place : {"box", "dialog", "drop", "command line", "skin picture", "skin file", "registry store"}) {
        QTest::newRow(qPrintable(QString(place) + ", a named pipe")) << QString(place) << true;
        QTest::newRow(qPrintable(QString(place) + ", a link to /dev/zero")) << QString(place) << false;
    }
}

// A named pipe or a link to /dev/zero where the windows read a file: the fast file chosen in
// the box, in the Open dialog, dropped, or named on the command line; a skin's picture or its
// skin.cfg; the registry store read at start-up. Each ends at once with one box that says why,
// opens nothing and writes nothing.
void HostileMainWindowTest::pipesAndDevices() {
    QFETCH(QString, place);
    QFETCH(bool, pipe);
    const std::string what = toPath(QString(QTest::currentDataTag()));

    if (place == "registry store") {
        TempDir d;
        const std::string store = d.file("system.reg");
        QVERIFY(makeSpecial(store, pipe));
        const auto before = snapshot(d.path());
        FileRegistry reg(store);
        Harness h(&reg);
        {
            Watchdog dog(what);
            Tmainform main(*h.ctx);
        }
        // The program's own words for a store it cannot use, and the store left as it was.
        QCOMPARE(h.dialogs.texts(), QStringList{"error opening created yowlpad key"});
        QVERIFY2(snapshot(d.path()) == before, (what + ": the store was written").c_str());
        return;
    }
    if (place == "command line") {
        Harness h;
        const std::string path = h.dir.file("installed/fastfile/SND12.ffl");
        QVERIFY(makeSpecial(path, pipe));
        const auto before = snapshot(h.dir.path());
        Application app(*h.ctx, false);
        {
            Watchdog dog(what);
            app.openWhenReady(fromPath(path));
            app.start();
        }
        QCOMPARE(h.dialogs.kinds(), QStringList{"ioerror"});
        QCOMPARE(h.dialogs.texts(), QStringList{refusal(pipe)});
        QVERIFY(app.window<Tmainform>()->session().openPath().empty());
        QCOMPARE(h.terminations, 0);
        QVERIFY2(snapshot(h.dir.path()) == before, (what + ": a file changed").c_str());
        return;
    }

    MainWindowFixture f;
    if (place.startsWith("skin")) {
        // A skin folder whose picture, or whose skin.cfg, is no file.
        TempDir skins;
        const std::string folder = skins.mkdir("Hostile");
        std::string cfg;
        for (std::size_t i = 0; i < kFirstPictureValue + kSkinPictureCount; ++i)
            cfg += i < kFirstPictureValue ? "value\r\n" : "pic" + std::to_string(i) + ".bmp\r\n";
        skins.write("Hostile/skin.cfg", cfg);
        QVERIFY(makeSpecial(place == "skin file" ? folder + "/skin.cfg" : folder + "/pic" + std::to_string(kFirstPictureValue) + ".bmp", pipe));
        const auto before = snapshot(skins.path());
        bool loaded = true;
        {
            Watchdog dog(what);
            loaded = f.main->LoadSkin(fromPath(folder));
        }
        QVERIFY2(!loaded, what.c_str());
        QCOMPARE(f.h.dialogs.kinds(), QStringList{"ioerror"});
        QCOMPARE(f.h.dialogs.texts(), QStringList{refusal(pipe)});
        QVERIFY2(snapshot(skins.path()) == before, (what + ": a file changed").c_str());
        return;
    }

    const QString path = f.writeFastFile("SND12.ffl", "");
    f.writeFastFile("FFINFO.TXT", "sound\\Env\\X;SND12.ffl\r\n");
    f.main->LoadCatalogue();
    QVERIFY(makeSpecial(toPath(path), pipe));
    const auto before = snapshot(f.gameDir);
    {
        Watchdog dog(what);
        if (place == "box") {
            control<QComboBox>(*f.main, "fflcombo")->setCurrentIndex(1);
            f.main->fflcomboChange();
        } else if (place == "dialog") {
            f.h.dialogs.answerPath(path);
            f.main->openClick();
        } else {
            dropOn(f.main, path);
        }
    }
    QStringList kinds = f.h.dialogs.kinds();
    kinds.removeAll("open");
    QCOMPARE(kinds, QStringList{"ioerror"});
    QVERIFY(f.h.dialogs.texts().contains(refusal(pipe)));
    QVERIFY(f.main->session().openPath().empty());
    QVERIFY2(snapshot(f.gameDir) == before, (what + ": a file changed").c_str());
}

QTEST_MAIN(HostileMainWindowTest)
#include "hostile_mainwindow_test.moc"
