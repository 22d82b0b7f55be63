// Opening fast files into the main window (from the fast-file box, the Open dialog and a
// drop), the catalogue in the box, refusals, COMMON.FFL, and the selected sound's details in
// the main window and the Wav Properties window.

#include "platform/files.hpp"
#include "tests/gui/support/controls.hpp"
#include "tests/gui/support/mainwindow.hpp"
#include "tests/gui/support/reach.hpp"
#include "tests/support/fflbuilder.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/mainwindow/displays.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/propform.hpp"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QtTest>

#include <filesystem>
#include <limits>

using namespace yp;
using namespace yp::test;

namespace {

// Folder part of the colony sounds' internal names. Records carry it as their path, and the
// properties window shows it under the sound's name.
const char* kColonyPath = "sound\\Env\\Colony";

// A sound fast file of two sounds in different formats.
RfflLayout colonyLayout() {
    // drip is 22050 Hz stereo 16-bit with 100 data bytes; hum is 11025 Hz mono 8-bit with 60. The
    // differing formats make each sound's details tell the two apart.
    return rfflLayout({{"sound\\Env\\Colony\\drip.wav", wavBytes(22050, 2, 16, 100)},
                       {"sound\\Env\\Colony\\hum.wav", wavBytes(11025, 1, 8, 60)}});
}

// What the reader finds in a file built by rfflLayout.
std::vector<WavRec> recordsOf(const RfflLayout& layout, const std::vector<std::string>& names, const std::string& path,
                              const std::vector<std::int32_t>& lengths) {
    // Builds the records the reader is expected to produce: name, data position, length, then the
    // length field's place, four bytes before the name, and the internal folder.
    std::vector<WavRec> out;
    for (std::size_t i = 0; i < names.size(); ++i)
        out.push_back({names[i], layout.dataPos[i], lengths[i], layout.namePos[i] - 4, path});
    return out;
}

// Lengths are the whole WAV images, 44 bytes above the data sizes given to wavBytes: 100 + 44 =
// 144 and 60 + 44 = 104.
std::vector<WavRec> colonyRecords(const RfflLayout& layout) {
    return recordsOf(layout, {"drip.wav", "hum.wav"}, kColonyPath, {144, 104});
}

// Eight upper-case hex digits, as the address label shows them. The unsigned cast keeps a negative
// value as its two's-complement bits instead of a minus sign; for example 300 gives "0000012C".
QString hexText(std::int32_t v) { return QString::asprintf("%08X", unsigned(v)); }

// The value lines of Wav Properties; `duration` as the data bytes over the bytes a second takes.
QStringList detailLines(const char* rate, const char* channels, const char* bits, const char* duration,
                        std::int32_t length) {
    // The six lines line up with the captions PCM, Sample Rate, Channels, Sample Size, Duration
    // and File Size. For drip, 100 bytes over 22050 × 2 × 2 = 88200 bytes a second is 0.00113,
    // shown as "0.001 s".
    return {"YES", QString(rate) + " Hz", channels, bits, duration, QString::number(length)};
}

void chooseInBox(Tmainform* main, int line) {
    control<QComboBox>(*main, "fflcombo")->setCurrentIndex(line);
    // Runs the box's change handler after setting the index, as a choice made by the user would.
    main->fflcomboChange();
}

// Drops `paths` on the main window. The drop is answered at once: the source of the drag is
// waiting for that answer, so nothing (no box, no opening) happens inside the drop event; the
// dropped files are handled once the event loop runs again.
void drop(MainWindowFixture& f, const QStringList& paths) {
    // Owned on the stack: the events only borrow it, and every use of them ends before the
    // function returns.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    data.setUrls(urls);
    // The point lies inside the main window. The enter event has to be accepted, or the window
    // would never be offered the drop.
    QDragEnterEvent enter(QPoint(300, 150), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.main, &enter);
    QVERIFY(enter.isAccepted());
    // Dialog count and log are taken before the drop so they can be compared after it. Any box or
    // log line raised inside the drop event itself would fail the comparisons below.
    const std::size_t boxes = f.h.dialogs.shown().size();
    const QStringList log = f.log();
    QDropEvent event(QPointF(300, 150), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.main, &event);
    QVERIFY(event.isAccepted());
    QCOMPARE(f.h.dialogs.shown().size(), boxes);
    QCOMPARE(f.log(), log);
    // Only here does the queued handling of the dropped paths run, so callers see its effects once
    // drop returns.
    QCoreApplication::sendPostedEvents();
}

// The displays that say which fast file is open and which sound is shown.
struct Shown {
    // Captions of the main window, read by object name, plus the lines of the sound list.
    QString fflname, ffldesc, numwavs, wavlabel, wavaddresslabel, lengthlabel;
    QStringList lines;
    // Defaulted equality compares every field, so one QCOMPARE checks the whole display.
    bool operator==(const Shown&) const = default;
};

Shown shownBy(const Tmainform* m) {
    // Reads one Caption's text; control fails the test if no child of that name and type exists.
    const auto text = [m](const char* name) { return control<Caption>(*m, name)->text(); };
    return {text("fflname"),         text("ffldesc"),     text("numwavs"), text("wavlabel"),
            text("wavaddresslabel"), text("lengthlabel"), listLines(control<SoundList>(*m, "wavlist"))};
}

// The display after a reset: both name captions say "No FFL Opened", the counts are zero and the
// list is empty.
const Shown kResetView{"No FFL Opened", "No FFL Opened", "0", "No File Selected", "0", "0", {}};

// Lets QCOMPARE print a Shown on failure: the six captions joined by " | ", then the list lines in
// brackets. Lying in Shown's namespace, it is found by argument-dependent lookup.
char* toString(const Shown& s) {
    return QTest::toString(QStringList{s.fflname, s.ffldesc, s.numwavs, s.wavlabel, s.wavaddresslabel, s.lengthlabel}
                               .join(" | ") +
                           " [" + s.lines.join(", ") + "]");
}

} // namespace

namespace yp {
// Declared in yp, the namespace of WavRec, so QCOMPARE of record vectors finds it and prints each
// as name@offset+length(lengthpos)path, joined by "; ".
char* toString(const std::vector<WavRec>& recs) {
    QStringList out;
    for (const WavRec& r : recs)
        out << QString::asprintf("%s@%d+%d(%d)%s", r.name.c_str(), r.offset, r.length, r.lengthpos, r.path.c_str());
    return QTest::toString(out.join("; "));
}
} // namespace yp

// Each slot builds its own MainWindowFixture, so no window, log or dialog script carries over
// between slots. A slot ending in _data supplies the rows for the slot of the same name.
class OpenFastFileTest : public QObject {
    Q_OBJECT
private slots:
    void catalogueFillsTheBox();
    void catalogueMissingEndsTheProgram();
    void openFromTheBox();
    void openRoutes_data();
    void openRoutes();
    void dropsOtherThanOneFastFile_data();
    void dropsOtherThanOneFastFile();
    void refusalsKeepThePreviousRecords_data();
    void refusalsKeepThePreviousRecords();
    void missingFileChangesNothing();
    void readOnlyFileIsFixed();
    void readErrorLeavesPartialList();
    void emptyFastFile_data();
    void emptyFastFile();
    void commonFflByNameInAnyCase_data();
    void commonFflByNameInAnyCase();
    void commonFflEndingInsideAName();
    void catalogueNameOutsideTheFolderIsRefused_data();
    void catalogueNameOutsideTheFolderIsRefused();
    void sameInternalPathOpensEachFile();
    void fastFileDescription_data();
    void fastFileDescription();
    void selectingASound();
    void propertiesWindowReadsOnlyWhenVisible();
    void propertiesWindow();
    void wavInfoErrorKeepsLinesRead();
    void soundListPopup();
    void labelsGrowWithTheirText();
};

void OpenFastFileTest::catalogueFillsTheBox() {
    MainWindowFixture f;
    // Tests the splitting rules. The name's case differs from FFINFO.TXT and it is still read.
    // Lines may end in CRLF, LF or a lone CR. Blank lines and lines not beginning with "sound" in
    // any case are dropped. A line is split at its first ';' only, so the file name may itself
    // contain one.
    f.writeFastFile("FfInfo.txt", "graphics\\Env\\Colony;ColonyG.ffl\r\nsound\\Env\\Colony;Colony.ffl\r\n\r\n"
                                  "SOUND\\Env\\Mixed;a;b.ffl\nSoundX\rgfx;x.ffl\r\n");
    f.main->LoadCatalogue();
    QComboBox* const fflcombo = control<QComboBox>(*f.main, "fflcombo");
    // "Common" always comes first. "SoundX" shows that a lone CR ends a line, which drops the
    // "gfx;x.ffl" part as a separate, non-sound line.
    QCOMPARE(comboLines(fflcombo), (QStringList{"Common", "sound\\Env\\Colony", "SOUND\\Env\\Mixed", "SoundX"}));
    // Loading fills the box without choosing a line, so nothing is opened yet.
    QCOMPARE(fflcombo->currentIndex(), -1);
    // The session keeps the sound lines only: the records past them were always empty.
    const std::vector<FflUp>& catalogue = f.main->session().catalogue();
    QCOMPARE(f.main->session().catalogueCount(), 3);
    QCOMPARE(catalogue.size(), std::size_t(3));
    QCOMPARE(catalogue[0], (FflUp{"sound\\Env\\Colony", "Colony.ffl"}));
    QCOMPARE(catalogue[1], (FflUp{"SOUND\\Env\\Mixed", "a;b.ffl"}));
    // A line without ';' takes the whole line as its file name.
    QCOMPARE(catalogue[2], (FflUp{"SoundX", "SoundX"}));

    // Loading again rebuilds the box rather than adding to it.
    f.main->LoadCatalogue();
    // Four lines, Common plus three, not seven: the box is cleared before it is filled.
    QCOMPARE(fflcombo->count(), 4);
    QVERIFY(f.h.dialogs.shown().empty());
    // No box and no termination: a readable catalogue ends nothing.
    QCOMPARE(f.h.terminations, 0);
}

void OpenFastFileTest::catalogueMissingEndsTheProgram() {
    MainWindowFixture f;
    // No catalogue file is written for this fixture.
    f.main->LoadCatalogue();
    QCOMPARE(f.h.dialogs.texts(), QStringList{"Error FFINFO.TXT not found!..Quitting"});
    QCOMPARE(f.h.dialogs.shown()[0].kind, QString("message"));
    // The fixture counts termination requests instead of ending the process, so the box can still
    // be inspected after the call.
    QCOMPARE(f.h.terminations, 1);
    // The box is left with only its fixed first line.
    QCOMPARE(comboLines(control<QComboBox>(*f.main, "fflcombo")), QStringList{"Common"});
}

void OpenFastFileTest::openFromTheBox() {
    MainWindowFixture f;
    const RfflLayout layout = colonyLayout();
    const QString path = f.writeFastFile("Colony.ffl", layout.bytes);
    f.writeFastFile("FFINFO.TXT", "sound\\Env\\Colony;Colony.ffl\r\n");
    f.main->LoadCatalogue();
    // Chooses the one catalogue line, so the box's own route opens Colony.ffl.
    chooseInBox(f.main, 1);

    const std::vector<WavRec> recs = colonyRecords(layout);
    QCOMPARE(f.main->session().listing().wavrec, recs);
    QCOMPARE(fromPath(f.main->session().openPath()), path);
    // The description "Colony" comes from the internal names. The labels show the first sound,
    // whose address is its data position in hex.
    QCOMPARE(shownBy(f.main), (Shown{"Colony.ffl", "Colony", "2", "drip.wav", hexText(recs[0].offset), "144",
                                     {"drip.wav", "hum.wav"}}));
    QCOMPARE(control<SoundList>(*f.main, "wavlist")->currentRow(), 0);
    QCOMPARE(control<SoundList>(*f.main, "wavlist")->toolTip(), QString("Double Click To Hear WAV"));
    QCOMPARE(control<Caption>(*f.main, "status")->text(), QString("Ready"));
    QProgressBar* const progressbar = control<QProgressBar>(*f.main, "progressbar");
    QVERIFY(progressbar->isHidden());
    // The bar's range is the sound count, and it is hidden once it is full.
    QCOMPARE(progressbar->maximum(), 2);
    QCOMPARE(progressbar->value(), 2);
    QCOMPARE(control<QComboBox>(*f.main, "fflcombo")->currentIndex(), 1);
    // These three lines are the whole log of a successful RFFL open; the failing routes below
    // extend or cut this sequence.
    QCOMPARE(f.log(), (QStringList{"Attempting to open " + path, "File Id = RFFL", "Is A Fast File"}));
    // Choosing in the box plays the click sound once, and no other sound is played.
    QCOMPARE(f.h.sound.fileNames(), QStringList{"click2.wav"});
    QVERIFY(f.h.dialogs.shown().empty());

    // The first sound's details are read whether or not the properties window shows.
    QVERIFY(!f.props->isVisible());
    // Details of the first sound are read at open whether or not the properties window is visible.
    QCOMPARE(f.props->infoLines(), detailLines("22050", "2 Stereo", "16 bit", "0.001 s", 144));
    QCOMPARE(control<QLabel>(*f.props, "selwav")->text(), QString("drip.wav"));
    QCOMPARE(control<QLabel>(*f.props, "pathprop")->text(), QString(kColonyPath));
}

void OpenFastFileTest::openRoutes_data() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("box") << "box" << "Colony.ffl";
    QTest::newRow("dialog") << "dialog" << "Colony.ffl";
    // The drop route uses a mixed-case extension, so dropped files are recognised as fast files
    // whatever the case of ".ffl".
    QTest::newRow("drop, extension in mixed case") << "drop" << "Colony.FfL";
}

void OpenFastFileTest::openRoutes() {
    QFETCH(QString, route);
    QFETCH(QString, fileName);
    MainWindowFixture f;
    const RfflLayout other = rfflLayout({{"sound\\Env\\Other\\a.wav", wavBytes(8000, 1, 8, 10)}});
    const QString otherPath = f.writeFastFile("Other.ffl", other.bytes);
    const RfflLayout layout = colonyLayout();
    // The catalogue names the same on-disk name, so each route opens the same file.
    const QString path = f.writeFastFile(toPath(fileName), layout.bytes);
    f.writeFastFile("FFINFO.TXT", "sound\\Env\\Other;Other.ffl\r\nsound\\Env\\Colony;" + toPath(fileName) + "\r\n");
    f.main->LoadCatalogue();
    chooseInBox(f.main, 1);  // Other.ffl, so each route replaces an open file
    // Clears the click of the first open, so the check below sees only what the route played.
    f.h.sound.played.clear();
    // Later comparisons look only at log lines from the route onward.
    const int before = int(f.log().size());

    QStringList expectedLog;
    if (route == "box") {
        chooseInBox(f.main, 2);
    } else if (route == "dialog") {
        // The answer is queued before the click; the scripted dialog hands it back when the Open
        // dialog shows.
        f.h.dialogs.answerPath(path);
        f.main->openClick();
        const auto& shown = f.h.dialogs.shown().back();
        QCOMPARE(shown.kind, QString("open"));
        QCOMPARE(shown.text, QString("Open a Fast File"));
        // The dialog starts in the fastfile folder with the currently open file, Other.ffl, filled
        // in. The filter uses the "description|pattern" form.
        QCOMPARE(shown.options.folder, fromPath(f.fastfileDir));
        QCOMPARE(shown.options.fileName, otherPath);
        QCOMPARE(shown.options.filter, QString("Fast Files (*.ffl)|*.ffl"));
        QCOMPARE(shown.options.defaultExt, QString("ffl"));
    } else {
        drop(f, {path});
        // A drop logs its own line before the open's usual three.
        expectedLog << "FFL Dropped";
    }
    expectedLog << "Attempting to open " + path << "File Id = RFFL" << "Is A Fast File";

    QCOMPARE(f.log().mid(before), expectedLog);
    QCOMPARE(fromPath(f.main->session().openPath()), path);
    QCOMPARE(f.main->session().listing().wavrec, colonyRecords(layout));
    QCOMPARE(control<Caption>(*f.main, "fflname")->text(), fileName);
    QCOMPARE(listLines(control<SoundList>(*f.main, "wavlist")), (QStringList{"drip.wav", "hum.wav"}));
    QCOMPARE(f.props->infoLines(), detailLines("22050", "2 Stereo", "16 bit", "0.001 s", 144));
    QVERIFY(control<QProgressBar>(*f.main, "progressbar")->isHidden());
    // Only the box keeps its choice; the dialog clears it and a drop leaves it.
    QCOMPARE(control<QComboBox>(*f.main, "fflcombo")->currentIndex(), route == "box" ? 2 : route == "dialog" ? -1 : 1);
    // Only the box route plays click2.wav.
    QCOMPARE(f.h.sound.fileNames(), route == "box" ? QStringList{"click2.wav"} : QStringList{});

    // Cancelling the dialog changes nothing.
    f.h.dialogs.answerCancel();
    // A cancelled Open dialog must leave the open path and the log untouched.
    f.main->openClick();
    QCOMPARE(fromPath(f.main->session().openPath()), path);
    QCOMPARE(f.log().mid(before), expectedLog);
}

void OpenFastFileTest::dropsOtherThanOneFastFile_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("a wav file") << QStringList{"drip.wav"} << QStringList{};
    QTest::newRow("no extension") << QStringList{"ffl"} << QStringList{};
    // Two files are refused with a message even when one of them is a fast file; a single non-fast
    // file, with or without an extension, is ignored silently.
    QTest::newRow("two fast files") << QStringList{"a.ffl", "b.ffl"} << QStringList{"Only Drop ONE FILE!!"};
    QTest::newRow("a fast file and a wav") << QStringList{"a.ffl", "drip.wav"} << QStringList{"Only Drop ONE FILE!!"};
}

void OpenFastFileTest::dropsOtherThanOneFastFile() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, messages);
    MainWindowFixture f;
    QStringList paths;
    // Every dropped file holds valid fast-file bytes, so the outcome depends only on the names and
    // the count.
    for (const QString& n : names) paths << f.writeFastFile(toPath(n), colonyLayout().bytes);
    drop(f, paths);
    QCOMPARE(f.h.dialogs.texts(), messages);
    // Nothing is logged and nothing opens, whichever row applies.
    QVERIFY(f.log().isEmpty());
    QVERIFY(f.main->session().openPath().empty());
    QCOMPARE(shownBy(f.main), kResetView);
}

void OpenFastFileTest::refusalsKeepThePreviousRecords_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fileId");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("logLine");
    const std::vector<FflEntry> one{{"sound\\Env\\X\\a.wav", wavBytes(8000, 1, 8, 10)}};
    // Copies by size, so bytes after a NUL are kept.
    const auto bytes = [](const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); };
    RfflOptions notRffl;
    // A wrong magic is caught before the kind byte is looked at.
    notRffl.magic = "RIFF";
    QTest::newRow("not RFFL") << bytes(rfflBytes(one, notRffl)) << "RIFF" << "Not A Fast File - Incorrect Format"
                              << "Is Not Fast File";
    RfflOptions graphics;
    // 'g' is refused as graphics. The upper-case 'S' below is treated as unknown, so the kind byte
    // is compared case-sensitively.
    graphics.kind = 'g';
    QTest::newRow("graphics") << bytes(rfflBytes(one, graphics)) << "RFFL" << "FFL SELECTED IS A GRAPHICS FFL!!!"
                              << "Is Not SOUND Fast File";
    RfflOptions upper;
    upper.kind = 'S';
    QTest::newRow("unknown kind") << bytes(rfflBytes(one, upper)) << "RFFL" << "Unknown FFL Type"
                                  << "Is Not SOUND Fast File";
    // 32 bytes with NULs after "RF": the logged id stops at the first NUL, and the file is refused
    // as not a fast file.
    QTest::newRow("id with a NUL") << QByteArray("RF\0\0and more bytes here, enough", 32) << "RF"
                                   << "Not A Fast File - Incorrect Format" << "Is Not Fast File";
}

void OpenFastFileTest::refusalsKeepThePreviousRecords() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fileId);
    QFETCH(QString, message);
    QFETCH(QString, logLine);
    MainWindowFixture f;
    const RfflLayout layout = colonyLayout();
    f.writeFastFile("Colony.ffl", layout.bytes);
    f.writeFastFile("FFINFO.TXT", "sound\\Env\\Colony;Colony.ffl\r\nsound\\Env\\Bad;Bad.ffl\r\n");
    const QString bad = f.writeFastFile("Bad.ffl", std::string(bytes.constData(), std::size_t(bytes.size())));
    f.main->LoadCatalogue();
    // Opens a good file first, so the checks can show what the refusal keeps and what it clears.
    chooseInBox(f.main, 1);
    // The box comes first: while it is up, the log ends with the file's id and the window still
    // shows what it was opening.
    QStringList logAtBox;
    QString nameAtBox;
    // Runs when the refusal box appears and records the log and the name caption at that moment,
    // since they change after the box is answered.
    f.h.dialogs.onShow = [&](const ScriptedDialogs::Shown&) {
        logAtBox = f.log();
        nameAtBox = control<QLabel>(*f.main, "fflname")->text();
    };
    chooseInBox(f.main, 2);
    // Cleared so no later box in this slot reruns the capture.
    f.h.dialogs.onShow = nullptr;

    QVERIFY2(!logAtBox.isEmpty() && logAtBox.back() == "File Id = " + fileId, qPrintable(logAtBox.join(" | ")));
    QCOMPARE(nameAtBox, QString("Colony.ffl"));
    QCOMPARE(f.h.dialogs.texts(), QStringList{message});
    QCOMPARE(f.h.dialogs.shown()[0].kind, QString("message"));
    // Skips the three lines of the first open; the refusal adds the attempt, the id and its
    // reason.
    QCOMPARE(f.log().mid(3), (QStringList{"Attempting to open " + bad, "File Id = " + fileId, logLine}));
    // The records of the previous file survive, but the open path is the refused file's, and every
    // display is reset and emptied.
    QCOMPARE(f.main->session().listing().wavrec, colonyRecords(layout));
    QCOMPARE(fromPath(f.main->session().openPath()), bad);
    QCOMPARE(shownBy(f.main), kResetView);
    QCOMPARE(control<SoundList>(*f.main, "wavlist")->toolTip(), QString());
    // The box's choice is cleared as well, even though the refused file was chosen there.
    QCOMPARE(control<QComboBox>(*f.main, "fflcombo")->currentIndex(), -1);
    QVERIFY(control<QProgressBar>(*f.main, "progressbar")->isHidden());
    QCOMPARE(f.props->infoLines(), QStringList{});
    QCOMPARE(control<QLabel>(*f.props, "selwav")->text(), QString());
    QCOMPARE(control<QLabel>(*f.props, "pathprop")->text(), QString());
}

void OpenFastFileTest::missingFileChangesNothing() {
    MainWindowFixture f;
    const RfflLayout layout = colonyLayout();
    const QString path = f.writeFastFile("Colony.ffl", layout.bytes);
    f.main->OpenFastFile(path);
    const Shown before = shownBy(f.main);
    const QStringList logBefore = f.log();

    // A folder of that name is no fast file either.
    f.h.dir.mkdir("game/fastfile/Folder.ffl");
    for (const char* name : {"Gone.ffl", "Folder.ffl"}) {
        // Cleared each round, so each round's box is checked on its own.
        f.h.dialogs.clear();
        f.main->OpenFastFile(fromPath(f.fastfileDir) + "/" + name);
        // One error box, and nothing else changes: no log line, no attempt, same records and
        // displays.
        QCOMPARE(f.h.dialogs.texts(), QStringList{"File Doesn't Exist..Make Sure FFL Exists in fasfile folder in DivU Dir"});
        QCOMPARE(f.h.dialogs.shown()[0].kind, QString("error"));
        QCOMPARE(fromPath(f.main->session().openPath()), path);
        QCOMPARE(shownBy(f.main), before);
        QCOMPARE(f.main->session().listing().wavrec, colonyRecords(layout));
        QCOMPARE(f.log(), logBefore);
    }
}

void OpenFastFileTest::readOnlyFileIsFixed() {
    MainWindowFixture f;
    RfflOptions graphics;
    graphics.kind = 'g';
    // Graphics kind, so the open is refused after reading; the test is only about what happens
    // before that.
    const QString path = f.writeFastFile("Gfx.ffl", rfflBytes({{"sound\\a\\b.wav", wavBytes(8000, 1, 8, 4)}}, graphics));
    files::setReadOnly(toPath(path), true);
    f.main->OpenFastFile(path);
    // The read-only flag is dealt with, and logged, before the attempt line, and it stays cleared
    // even though the file is then refused.
    QCOMPARE(f.log(), (QStringList{path + " Is Read Only, Fixing", "Attempting to open " + path, "File Id = RFFL",
                                   "Is Not SOUND Fast File"}));
    QVERIFY(!files::isReadOnly(toPath(path)));
}

void OpenFastFileTest::readErrorLeavesPartialList() {
    MainWindowFixture f;
    // The header promises three sounds; the third name is never found.
    RfflOptions three;
    // The header counts three records while only two entries follow, so the reader runs past the
    // end looking for the third name.
    three.count = 3;
    const RfflLayout layout = rfflLayout({{"sound\\Env\\Colony\\drip.wav", wavBytes(22050, 2, 16, 100)},
                                          {"sound\\Env\\Colony\\hum.wav", wavBytes(11025, 1, 8, 60)}},
                                         three);
    const QString path = f.writeFastFile("Short.ffl", layout.bytes);
    f.main->OpenFastFile(path);

    // One box of the I/O kind, carrying the reader's beyond-end text.
    QCOMPARE(f.h.dialogs.shown().size(), std::size_t(1));
    QCOMPARE(f.h.dialogs.shown()[0].kind, QString("ioerror"));
    QCOMPARE(f.h.dialogs.texts(), QStringList{kReadBeyondEnd});
    QCOMPARE(f.log(), (QStringList{"Attempting to open " + path, "File Id = RFFL", "Is A Fast File"}));
    QCOMPARE(f.main->session().listing().wavrec, colonyRecords(layout));
    QCOMPARE(listLines(control<SoundList>(*f.main, "wavlist")), (QStringList{"drip.wav", "hum.wav"}));
    // The open stops mid-way: the status stays "Loading FFL", the bar stays visible and the count
    // shows the header's 3.
    QCOMPARE(control<Caption>(*f.main, "status")->text(), QString("Loading FFL"));
    QVERIFY(!control<QProgressBar>(*f.main, "progressbar")->isHidden());
    QCOMPARE(control<Caption>(*f.main, "numwavs")->text(), QString("3"));
    // The labels show what was read last.
    QCOMPARE(control<Caption>(*f.main, "wavlabel")->text(), QString("drip.wav"));
    // Length 104 and the address are hum's, while the name caption still shows drip.wav.
    QCOMPARE(control<Caption>(*f.main, "lengthlabel")->text(), QString("104"));
    QCOMPARE(control<Caption>(*f.main, "wavaddresslabel")->text(), hexText(layout.dataPos[1]));
    // The description is not set when reading fails.
    QCOMPARE(control<Caption>(*f.main, "ffldesc")->text(), QString("No FFL Opened"));

    // A file too short for its magic: the I/O error box, nothing listed.
    f.h.dialogs.clear();
    // Two bytes cannot hold the four-byte magic, so the read itself fails and nothing is listed.
    f.main->OpenFastFile(f.writeFastFile("Tiny.ffl", "RF"));
    QCOMPARE(f.h.dialogs.texts(), QStringList{kReadBeyondEnd});
    QCOMPARE(control<SoundList>(*f.main, "wavlist")->count(), 0);
}

void OpenFastFileTest::emptyFastFile_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("no entries") << 0;
    // A header that counts below zero lists nothing either; the count display says so too.
    QTest::newRow("count -1") << -1;
    // The lowest int32 is included in case a count that is negated or widened misbehaves.
    QTest::newRow("lowest count") << std::numeric_limits<std::int32_t>::min();
}

void OpenFastFileTest::emptyFastFile() {
    QFETCH(int, count);
    MainWindowFixture f;
    const RfflLayout layout = colonyLayout();
    // A good file is opened first, so the empty one must replace its records and displays.
    f.main->OpenFastFile(f.writeFastFile("Colony.ffl", layout.bytes));
    // A sound fast file without entries still needs its kind byte at 28.
    RfflOptions none;
    none.count = count;
    // The entry's bytes are still written, but the overridden count means none is listed.
    std::string bytes = rfflBytes({{"sound\\Env\\Empty\\x.wav", wavBytes(8000, 1, 8, 4)}}, none);
    f.main->OpenFastFile(f.writeFastFile("Empty.ffl", bytes));
    QVERIFY(f.h.dialogs.shown().empty());
    QVERIFY(f.main->session().listing().wavrec.empty());
    // Unlike a reset, the name caption shows the file and the description is empty rather than "No
    // FFL Opened".
    QCOMPARE(shownBy(f.main), (Shown{"Empty.ffl", "", "0", "No File Selected", "0", "0", {}}));
    QCOMPARE(f.props->infoLines(), QStringList{});
    QCOMPARE(control<Caption>(*f.main, "status")->text(), QString("Ready"));
}

void OpenFastFileTest::commonFflByNameInAnyCase_data() {
    QTest::addColumn<QString>("diskName");
    QTest::addColumn<QString>("route");
    // The rows cover three cases of the on-disk name and all three routes; each must open it as
    // the common file.
    QTest::newRow("COMMON.FFL from the box") << "COMMON.FFL" << "box";
    QTest::newRow("common.ffl from the box") << "common.ffl" << "box";
    QTest::newRow("CoMmOn.FfL from the box") << "CoMmOn.FfL" << "box";
    QTest::newRow("common.ffl dropped") << "common.ffl" << "drop";
    QTest::newRow("Common.FFL from the dialog") << "Common.FFL" << "dialog";
}

void OpenFastFileTest::commonFflByNameInAnyCase() {
    QFETCH(QString, diskName);
    QFETCH(QString, route);
    MainWindowFixture f;
    // A WAV with no data bytes, giving the zero duration checked below.
    const std::string drip = wavBytes(22050, 1, 16, 36 - 36);
    const std::string hum = wavBytes(11025, 2, 8, 20);
    // commonBytes lays out records without the RFFL header.
    const QString path = f.writeFastFile(toPath(diskName), commonBytes({{"drip.wav", drip}, {"hum.wav", hum}}));
    f.writeFastFile("FFINFO.TXT", "sound\\Env\\Colony;Colony.ffl\r\n");
    f.main->LoadCatalogue();
    if (route == "box") {
        chooseInBox(f.main, 0);
    } else if (route == "drop") {
        drop(f, {path});
    } else {
        f.h.dialogs.answerPath(path);
        f.main->openClick();
    }

    QVERIFY(f.h.dialogs.unanswered().isEmpty());
    // No "File Doesn't Exist" box: the name is found on disk whatever its case.
    QCOMPARE(f.h.dialogs.texts().filter("File Doesn't"), QStringList{});
    QCOMPARE(fromPath(f.main->session().openPath()), path);
    // The open logs "Common.ffl" after the attempt and no "File Id" line, so the common file is
    // not identified by its magic.
    QCOMPARE(f.log().filter(QRegularExpression("^(Attempting|Common|File Id)")),
             (QStringList{"Attempting to open " + path, "Common.ffl"}));
    // name, NUL, then the data: the first record's data starts after 2 + 9 bytes.
    const WavRec first{"drip.wav", 11, std::int32_t(drip.size()), 0, ""};
    // The second record's data starts after the first record's data, then 2 bytes, then "hum.wav"
    // and its NUL (8 bytes).
    const WavRec second{"hum.wav", std::int32_t(11 + drip.size() + 2 + 8), std::int32_t(hum.size()), 0, ""};
    // The listing always holds 136 records; those past the sounds found stay default-constructed.
    QCOMPARE(f.main->session().listing().wavrec.size(), std::size_t(136));
    QCOMPARE(f.main->session().listing().wavrec[0], first);
    QCOMPARE(f.main->session().listing().wavrec[1], second);
    QCOMPARE(f.main->session().listing().wavrec[2], WavRec{});
    // The sound count shows the 2 records found, while the progress bar's range is the full 136.
    QCOMPARE(shownBy(f.main), (Shown{"Common.ffl", "Common Sounds", "2", "drip.wav", hexText(first.offset),
                                     QString::number(first.length), {"drip.wav", "hum.wav"}}));
    QCOMPARE(control<SoundList>(*f.main, "wavlist")->currentRow(), 0);
    QCOMPARE(control<QProgressBar>(*f.main, "progressbar")->maximum(), 136);
    // 0 data bytes give "0.000 s". Common records carry no folder, so the path label is empty.
    QCOMPARE(f.props->infoLines(), detailLines("22050", "1 Mono", "16 bit", "0.000 s", first.length));
    QCOMPARE(control<QLabel>(*f.props, "pathprop")->text(), QString());
}

void OpenFastFileTest::commonFflEndingInsideAName() {
    MainWindowFixture f;
    const std::string drip = wavBytes(22050, 1, 16, 8);
    std::string bytes = commonBytes({{"drip.wav", drip}});
    // Trailing bytes with no NUL: a name that the file ends inside.
    bytes += "unfinished";
    // A line put in beforehand shows whether the details list is touched at all.
    control<QListWidget>(*f.props, "infolist")->addItem("earlier");
    f.main->OpenFastFile(f.writeFastFile("common.ffl", bytes));
    QVERIFY(f.h.dialogs.shown().empty());
    QCOMPARE(listLines(control<SoundList>(*f.main, "wavlist")), QStringList{"drip.wav"});
    // No row is selected, though the name caption shows drip.wav.
    QCOMPARE(control<SoundList>(*f.main, "wavlist")->currentRow(), -1);
    QCOMPARE(control<Caption>(*f.main, "wavlabel")->text(), QString("drip.wav"));
    QCOMPARE(control<Caption>(*f.main, "ffldesc")->text(), QString("Common Sounds"));
    QCOMPARE(control<Caption>(*f.main, "status")->text(), QString("Ready"));
    // The details are not read in this ending.
    QCOMPARE(f.props->infoLines(), QStringList{"earlier"});
}

void OpenFastFileTest::catalogueNameOutsideTheFolderIsRefused_data() {
    QTest::addColumn<QString>("fileName");
    QTest::newRow("parent folder") << "..\\x.ffl";
    QTest::newRow("down and back up twice") << "sub\\..\\..\\x.ffl";
    // "ABSOLUTE" is replaced in the slot by the full path of a real file outside the folder.
    QTest::newRow("absolute") << "ABSOLUTE";
}

void OpenFastFileTest::catalogueNameOutsideTheFolderIsRefused() {
    QFETCH(QString, fileName);
    MainWindowFixture f;
    // The outside file exists and holds valid bytes, so only its location gets it refused.
    const QString outside = fromPath(f.h.dir.write("game/x.ffl", colonyLayout().bytes));
    // The folder exists, so "sub\..\..\x.ffl" resolves and lands above the fastfile folder.
    f.h.dir.mkdir("game/fastfile/sub");
    if (fileName == "ABSOLUTE") fileName = outside;
    f.writeFastFile("FFINFO.TXT", "sound\\Env\\Evil;" + toPath(fileName) + "\r\n");
    f.main->LoadCatalogue();
    chooseInBox(f.main, 1);

    QCOMPARE(f.h.dialogs.shown().size(), std::size_t(1));
    // The message quotes the name exactly as FFINFO.TXT gave it.
    QCOMPARE(f.h.dialogs.texts()[0],
             QString("FFINFO.TXT gives the fast file name \"%1\", which is not a file inside the fastfile folder. "
                     "Not Opened.")
                 .arg(fileName));
    QVERIFY(f.main->session().openPath().empty());
    QVERIFY(f.main->session().listing().wavrec.empty());
    // Refused before any attempt, so nothing is logged and nothing changes.
    QVERIFY(f.log().filter("Attempting").isEmpty());
    QCOMPARE(shownBy(f.main), kResetView);
}

void OpenFastFileTest::sameInternalPathOpensEachFile() {
    MainWindowFixture f;
    const QString first = f.writeFastFile("One.ffl", colonyLayout().bytes);
    const RfflLayout two = rfflLayout({{"sound\\Env\\Colony\\z.wav", wavBytes(8000, 1, 8, 10)}});
    const QString second = f.writeFastFile("Sub/Two.ffl", two.bytes);
    f.writeFastFile("FFINFO.TXT", "sound\\Env\\Colony;One.ffl\r\nsound\\Env\\Other;x.ffl\r\n"
                                  "sound\\Env\\Colony;sub\\two.ffl\r\nSound\\Env\\Colony;One.ffl\r\n");
    f.main->LoadCatalogue();
    chooseInBox(f.main, 1);
    QCOMPARE(f.log().filter("Attempting"), (QStringList{"Attempting to open " + first, "Attempting to open " + second}));
    QCOMPARE(f.h.sound.fileNames(), (QStringList{"click2.wav", "click2.wav"}));
    // The last file opened stays open, so the records are Two.ffl's; z.wav's 10 data bytes plus 44
    // give length 54.
    QCOMPARE(fromPath(f.main->session().openPath()), second);
    QCOMPARE(f.main->session().listing().wavrec, recordsOf(two, {"z.wav"}, kColonyPath, {54}));
}

void OpenFastFileTest::fastFileDescription_data() {
    QTest::addColumn<QString>("internalName");
    QTest::addColumn<QString>("description");
    QTest::newRow("three components") << "sound\\Env\\MyLevel\\a.wav" << "MyLevel";
    QTest::newRow("four components") << "sound\\Env\\MyLevel\\Sub\\a.wav" << "MyLevel\\Sub";
    // With no folder below sound\Env, the description falls back to "Env".
    QTest::newRow("two components") << "sound\\Env\\a.wav" << "Env";
}

void OpenFastFileTest::fastFileDescription() {
    QFETCH(QString, internalName);
    QFETCH(QString, description);
    MainWindowFixture f;
    // The row's internal name passes through toGame before it is written into the file.
    f.main->OpenFastFile(f.writeFastFile("x.ffl", rfflBytes({{toGame(internalName), wavBytes(8000, 1, 8, 4)}})));
    QCOMPARE(control<Caption>(*f.main, "ffldesc")->text(), description);
}

void OpenFastFileTest::selectingASound() {
    MainWindowFixture f;
    const RfflLayout layout = colonyLayout();
    f.main->OpenFastFile(f.writeFastFile("Colony.ffl", layout.bytes));
    f.main->show();
    // The window must be exposed before synthetic clicks can reach the list's viewport.
    QVERIFY(QTest::qWaitForWindowExposed(f.main));

    // A click with the left button, then a key, each show the sound they select.
    SoundList* const wavlist = control<SoundList>(*f.main, "wavlist");
    // Clicks at the centre of the second line's rectangle.
    const QRect second = wavlist->lineRect(1);
    QTest::mouseClick(wavlist->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(wavlist->currentRow(), 1);
    Caption* const wavlabel = control<Caption>(*f.main, "wavlabel");
    QCOMPARE(wavlabel->text(), QString("hum.wav"));
    QCOMPARE(control<Caption>(*f.main, "wavaddresslabel")->text(), hexText(layout.dataPos[1]));
    QCOMPARE(control<Caption>(*f.main, "lengthlabel")->text(), QString("104"));
    wavlist->setFocus();
    QTest::keyClick(wavlist, Qt::Key_Up);
    QCOMPARE(wavlist->currentRow(), 0);
    QCOMPARE(wavlabel->text(), QString("drip.wav"));
    QCOMPARE(control<Caption>(*f.main, "lengthlabel")->text(), QString("144"));

    // Selecting by program is not a click: the labels stay.
    wavlist->setCurrentRow(1);
    QCOMPARE(wavlabel->text(), QString("drip.wav"));

    // A right press neither selects nor shows anything.
    wavlist->setCurrentRow(0);
    // Press and release are sent separately with the right button; neither changes the row,
    // updates the labels or raises a box.
    QTest::mousePress(wavlist->viewport(), Qt::RightButton, {}, second.center());
    QTest::mouseRelease(wavlist->viewport(), Qt::RightButton, {}, second.center());
    QCOMPARE(wavlist->currentRow(), 0);
    QCOMPARE(wavlabel->text(), QString("drip.wav"));
    QVERIFY(f.h.dialogs.shown().empty());
}

void OpenFastFileTest::propertiesWindowReadsOnlyWhenVisible() {
    MainWindowFixture f;
    const RfflLayout layout = colonyLayout();
    const QString path = f.writeFastFile("Colony.ffl", layout.bytes);
    f.main->OpenFastFile(path);
    // Taken while the window is hidden: opening reads the first sound's details anyway.
    const QStringList firstDetails = f.props->infoLines();

    // Hidden: the labels change and the (now missing) file is not read.
    std::filesystem::remove(toPath(path));
    control<SoundList>(*f.main, "wavlist")->setCurrentRow(1);
    // The click handler is called directly after setting the row.
    f.main->wavlistClick();
    QCOMPARE(control<Caption>(*f.main, "wavlabel")->text(), QString("hum.wav"));
    QVERIFY(f.h.dialogs.shown().empty());
    QCOMPARE(f.props->infoLines(), firstDetails);

    // Shown: Properties reads the selected sound at once, here into the I/O error box.
    control<QAction>(*f.main, "Properties1")->trigger();
    QVERIFY(f.props->isVisible());
    QCOMPARE(f.h.dialogs.shown().size(), std::size_t(1));
    QCOMPARE(f.h.dialogs.shown()[0].kind, QString("ioerror"));
    QCOMPARE(f.props->infoLines(), QStringList{});
    QCOMPARE(control<QLabel>(*f.props, "selwav")->text(), QString("drip.wav"));

    // With the file back, a click fills the window with the clicked sound.
    f.writeFastFile("Colony.ffl", layout.bytes);
    f.main->wavlistClick();
    // 60 data bytes over 11025 bytes a second is 0.00544, shown as "0.005 s".
    QCOMPARE(f.props->infoLines(), detailLines("11025", "1 Mono", "8 bit", "0.005 s", 104));
    QCOMPARE(control<QLabel>(*f.props, "selwav")->text(), QString("hum.wav"));
    QCOMPARE(control<QLabel>(*f.props, "pathprop")->text(), QString(kColonyPath));

    // Hiding keeps the content; the reset empties it.
    control<QPushButton>(*f.props, "BitBtn1")->click();
    QVERIFY(!f.props->isVisible());
    QCOMPARE(f.props->infoLines().size(), 6);
    f.main->ResetFastFileView();
    QCOMPARE(f.props->infoLines(), QStringList{});
    // Properties with nothing selected shows the window and reads nothing.
    f.h.dialogs.clear();
    // Properties2 belongs to the sound list's popup menu; with no sound selected it shows the
    // window and reads nothing.
    control<QAction>(*f.main, "Properties2")->trigger();
    QVERIFY(f.props->isVisible());
    QCOMPARE(f.props->infoLines(), QStringList{});
    QVERIFY(f.h.dialogs.shown().empty());
}

void OpenFastFileTest::propertiesWindow() {
    MainWindowFixture f;
    // A tool window kept above the main window.
    QVERIFY(f.props->windowFlags() & Qt::Tool);
    QVERIFY(f.props->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(f.props->windowTitle(), QString("Wav Properties"));
    QListWidget* const ListBox1 = control<QListWidget>(*f.props, "ListBox1");
    QCOMPARE(listLines(ListBox1),
             (QStringList{"PCM", "Sample Rate:", "Channels:", "Sample Size:", "Duration:", "File Size"}));
    QCOMPARE(control<QLabel>(*f.props, "selwav")->text(), QString("No Wav Selected"));
    QCOMPARE(control<QLabel>(*f.props, "pathprop")->text(), QString("No Wav Selected"));
    // Each value line sits beside its caption.
    QListWidget* const infolist = control<QListWidget>(*f.props, "infolist");
    // Value lines are filled in directly here, so the alignment check does not need an open file.
    infolist->addItems(detailLines("22050", "2 Stereo", "16 bit", "0.001 s", 1));
    for (int i = 0; i < 6; ++i) {
        const QRect caption = ListBox1->visualItemRect(ListBox1->item(i));
        const QRect value = infolist->visualItemRect(infolist->item(i));
        // Both rows are mapped into the window's own coordinates before their tops are compared.
        QCOMPARE(ListBox1->mapTo(f.props, caption.topLeft()).y(), infolist->mapTo(f.props, value.topLeft()).y());
    }

    // Every showing puts it at the screen's left edge, halfway down.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Two rounds, each first moving the window elsewhere, show that every show repositions it and
    // not only the first.
    for (int round = 0; round < 2; ++round) {
        f.props->move(300, 20);
        f.props->show();
        // Left edge of the primary screen, top at half its height.
        QCOMPARE(f.props->pos(), QPoint(screen.x(), screen.y() + screen.height() / 2));
        control<QPushButton>(*f.props, "BitBtn1")->click();
        QVERIFY(!f.props->isVisible());
    }
}

void OpenFastFileTest::wavInfoErrorKeepsLinesRead() {
    MainWindowFixture f;
    // A header cut short after the sample rate: three lines, then the I/O error box.
    const std::string wav = wavBytes(44100, 2, 16, 0).substr(0, 30);
    // Four bytes come before the WAV, so the details are read from offset 4.
    const QString path = f.writeFastFile("x.ffl", "0123" + wav);
    // ShowWavInfo returns false on a failed read and keeps the lines already added.
    QVERIFY(!f.main->ShowWavInfo(4, path));
    QCOMPARE(f.props->infoLines(), (QStringList{"YES", "44100 Hz", "2 Stereo"}));
    QCOMPARE(f.h.dialogs.shown().size(), std::size_t(1));
    QCOMPARE(f.h.dialogs.shown()[0].kind, QString("ioerror"));
    QCOMPARE(f.h.dialogs.texts(), QStringList{kReadBeyondEnd});

    // The same through an open: the details stop there, and the description is not set.
    f.h.dialogs.clear();
    const RfflLayout layout = rfflLayout({{"sound\\Env\\Cut\\a.wav", wavBytes(8000, 1, 8, 0).substr(0, 30)}});
    f.main->OpenFastFile(f.writeFastFile("Cut.ffl", layout.bytes));
    QCOMPARE(f.h.dialogs.texts(), QStringList{kReadBeyondEnd});
    QCOMPARE(f.props->infoLines().size(), 3);
    // Through an open, the failed details read also leaves the description unset.
    QCOMPARE(control<Caption>(*f.main, "ffldesc")->text(), QString("No FFL Opened"));
}

void OpenFastFileTest::soundListPopup() {
    MainWindowFixture f;
    std::vector<std::pair<QMenu*, QPoint>> opened;
    QStringList enabled;
    // The hook replaces showing the menu: it records the menu and its place, and the object names
    // of its enabled actions other than separators.
    f.main->setPopupHook([&](QMenu* menu, const QPoint& at) {
        opened.emplace_back(menu, at);
        enabled.clear();
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->isEnabled()) enabled << a->objectName();
    });
    QStringList items;
    // Separators are listed as "-" so the menu's layout is checked with its texts.
    for (QAction* a : control<QMenu>(*f.main, "PopupMenu1")->actions()) items << (a->isSeparator() ? "-" : a->text());
    QCOMPARE(items, (QStringList{"&Play Sound", "-", "&Extract", "Extract &All...", "&Import", "-", "&Properties"}));
    SoundList* const wavlist = control<SoundList>(*f.main, "wavlist");
    QCOMPARE(wavlist->toolTip(), QString());

    // A mouse-reason context event at (10, 10) in the list's viewport, with the matching global
    // position.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10),
                            wavlist->viewport()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(wavlist->viewport(), &click);
    QCOMPARE(opened.size(), std::size_t(1));
    QCOMPARE(opened[0].first, control<QMenu>(*f.main, "PopupMenu1"));
    // The menu is placed at the event's global position.
    QCOMPARE(opened[0].second, wavlist->viewport()->mapToGlobal(QPoint(10, 10)));
    // With no file open only Properties2 is enabled; opening a file enables the sound actions, and
    // a reset disables them again.
    QCOMPARE(enabled, QStringList{"Properties2"});

    f.main->OpenFastFile(f.writeFastFile("Colony.ffl", colonyLayout().bytes));
    QApplication::sendEvent(wavlist->viewport(), &click);
    QCOMPARE(enabled, (QStringList{"PLAYSound1", "Extract1", "ExtractAll2", "Import1", "Properties2"}));
    f.main->ResetFastFileView();
    QApplication::sendEvent(wavlist->viewport(), &click);
    QCOMPARE(enabled, QStringList{"Properties2"});
}

void OpenFastFileTest::labelsGrowWithTheirText() {
    MainWindowFixture f;
    f.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.main));
    // The main window is shaped by a mask; each label and control must lie inside its outline to
    // be seen at all.
    const QRegion outline = f.main->mask();
    for (const char* name : {"fflname", "ffldesc", "numwavs", "wavlabel", "wavaddresslabel", "lengthlabel", "status"}) {
        Caption* const label = control<Caption>(*f.main, name);
        const QString what = label->objectName();
        const QPoint place = label->pos();
        QVERIFY2(outline.contains(label->mapTo(f.main, label->rect().center())), qPrintable(what));
        // captionFits checks the text shows whole, before and after the caption grows.
        QVERIFY2(captionFits(label), qPrintable(what));
        // A longer text widens the label in place, and it still shows whole.
        const int before = label->width();
        // Appending text must widen the label while its top-left position stays where it was.
        label->setText(label->text() + "AVeryMuchLongerText");
        QVERIFY2(label->width() > before, qPrintable(what));
        QCOMPARE(label->pos(), place);
        QVERIFY2(captionFits(label), qPrintable(what));
    }
    // The sound list and the fast-file box are inside the outline, and a press on them reaches them.
    for (QWidget* target : {static_cast<QWidget*>(control<SoundList>(*f.main, "wavlist")),
                            static_cast<QWidget*>(control<QComboBox>(*f.main, "fflcombo"))}) {
        // The centre of each control is tested both for lying inside the outline and for receiving
        // the press.
        const QPoint at = centreIn(f.main, target);
        QVERIFY2(outline.contains(at), qPrintable(target->objectName()));
        QWidget* reached = pressTarget(f.main, at);
        // The press may land on a child, such as the list's viewport, so an ancestor match also
        // counts.
        QVERIFY2(reached == target || target->isAncestorOf(reached), qPrintable(target->objectName()));
    }
    // The progress bar is hidden before any file is opened.
    QVERIFY(control<QProgressBar>(*f.main, "progressbar")->isHidden());
    QCOMPARE(control<QComboBox>(*f.main, "fflcombo")->toolTip(), QString("Select A Fast File"));
}

// Creates the application object and runs every private slot in the order declared.
QTEST_MAIN(OpenFastFileTest)
#include "openfastfile_test.moc"
