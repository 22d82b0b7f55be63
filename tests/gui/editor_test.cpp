// The fast-file editor window: its controls and menus, the title mark and enabling rules, the
// size display, loading a fast file through the session (shown in the main window too), rows,
// saving with its guards, registration in the catalogue, and the hand-over between the editor
// and the main window.

#include "fastfile/catalogue.hpp"
#include "fastfile/rffl.hpp"
#include "platform/files.hpp"
#include "tests/gui/support/controls.hpp"
#include "tests/gui/support/mainwindow.hpp"
#include "tests/gui/support/reach.hpp"
#include "tests/support/fflbuilder.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/editor/newfflform.hpp"
#include "ui/mainwindow/displays.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/patchmgrform.hpp"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>

using namespace yp;
using namespace yp::test;

namespace {

// Drives the fast-file editor window (Tnewffl) through scripted dialogs and checks what it shows
// and writes. EditorFixture builds on the main-window fixture. It writes the catalogue, makes a
// wavs folder and queues answers on h.dialogs before each editor click, so every dialog that click
// raises is answered without a person. menuLines, enablingOf and rowTexts turn menus, enabled
// states and tree rows into plain values QCOMPARE can check, and kFresh, kChangedWithRows and
// kLoadedWithRows name the usual enabled states. Disarm clears armed read faults when a slot ends,
// and WriteRecorder listens on the session for written fast files.
const QString kUntitled = QStringLiteral("Yowlpad Fastfile Editor - (Untitled.ffl)");
// A document with a file has this prefix followed by the full file path as its title, with "*"
// appended while it holds unsaved changes.
const QString kPrefix = QStringLiteral("Yowlpad Fastfile Editor - ");

// A main window fixture with the editor, a catalogue and a folder of WAV files.
struct EditorFixture : MainWindowFixture {
    // The default catalogue registers sound\Env\Colony to colony.ffl in lower case, and
    // writeCatalogue makes the main window read it before any slot uses the editor.
    explicit EditorFixture(const std::string& catalogue = "sound\\Env\\Colony;colony.ffl\r\n") {
        editor = app->window<Tnewffl>();
        writeCatalogue(catalogue);
        wavDir = h.dir.mkdir("wavs");
    }
    // Writes FFINFO.TXT in the fast-file folder, then makes the main window load it again, so
    // later checks of the catalogue and of the main window's list start from this text.
    void writeCatalogue(const std::string& text) {
        h.dir.write("game/fastfile/FFINFO.TXT", text);
        main->LoadCatalogue();
    }
    std::string catalogueText() const { return h.dir.read("game/fastfile/FFINFO.TXT"); }
    // Writes the bytes under wavs/ and returns the path in the form the dialogs hand back.
    QString writeWav(const std::string& name, std::string_view bytes) const {
        return fromPath(h.dir.write("wavs/" + name, bytes));
    }
    // Adds a WAV file of the given bytes through the Add dialog.
    void addWav(const std::string& name, std::string_view bytes) {
        // The answer is queued before the click because the open dialog comes up inside
        // addwavbClick.
        h.dialogs.answerPath(writeWav(name, bytes));
        editor->addwavbClick();
    }
    // The same for a WAV the game will not play, taken as it is when Add warns of it.
    void addWavAsIs(const std::string& name, std::string_view bytes) {
        h.dialogs.answerPath(writeWav(name, bytes));
        // Answers are taken in the order the dialogs come up: the open dialog first, then the
        // warning's choice.
        h.dialogs.answerChoice(QStringLiteral("Use As Is"));
        editor->addwavbClick();
    }
    QString fastFilePath(const std::string& name) const { return fromPath(fastfileDir + "/" + name); }
    // Saves an untitled document as `name` in the fast-file folder.
    void saveAs(const std::string& name) {
        // On an untitled document Save opens the Save As dialog, which takes this queued path.
        h.dialogs.answerPath(fastFilePath(name));
        editor->savefflbClick();
    }
    // Reads one column of every top-level row, top to bottom. Column 0 is the file name, 1 the
    // internal path, 2 the rate, 3 the channels, 4 the bits and 5 the file size, as the header
    // check in controlsAndMenus shows.
    QStringList rowTexts(int column) const {
        QStringList out;
        const QTreeWidget* const ffl = control<QTreeWidget>(*editor, "ffl");
        for (int i = 0; i < ffl->topLevelItemCount(); ++i) out << ffl->topLevelItem(i)->text(column);
        return out;
    }
    void select(int row) {
        // Clearing first leaves exactly the one row selected, since setSelected adds to whatever
        // was selected before.
        control<QTreeWidget>(*editor, "ffl")->clearSelection();
        control<QTreeWidget>(*editor, "ffl")->topLevelItem(row)->setSelected(true);
    }

    // Set once in the constructor; every helper and slot reaches the editor window through it.
    Tnewffl* editor = nullptr;
    std::string wavDir;
};

// A menu as "caption|shortcut" lines, separators as "-".
QStringList menuLines(const QMenu* menu) {
    // Each action becomes one entry. QKeySequence::toString gives an empty string when no shortcut
    // is set, so an action without one ends in "|".
    QStringList out;
    for (const QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text() + "|" + a->shortcut().toString());
    return out;
}

// Enabled states: save controls, remove/play controls.
struct Enabling {
    // The flags are the Save button, the Save and Save As menu items, the Remove button and its
    // menu item, and the Play button, in that order; the defaulted == lets QCOMPARE compare whole
    // states.
    bool save, saveMenu, saveAs, remove, removeMenu, play;
    bool operator==(const Enabling&) const = default;
};
Enabling enablingOf(const Tnewffl* e) {
    const auto action = [e](const char* name) { return control<QAction>(*e, name)->isEnabled(); };
    return {control<QToolButton>(*e, "savefflb")->isEnabled(),   action("Save1"),      action("SaveAs1"),
            control<QPushButton>(*e, "removewavb")->isEnabled(), action("RemoveWav1"), control<QPushButton>(*e, "playwavb")->isEnabled()};
}
// QCOMPARE prints mismatched Enabling values through this overload, as the six flags, each 0 or 1.
char* toString(const Enabling& s) {
    return QTest::toString(QString::asprintf("save %d %d %d remove %d %d play %d", s.save, s.saveMenu, s.saveAs,
                                             s.remove, s.removeMenu, s.play));
}
// A new untitled document has nothing to save, remove or play.
const Enabling kFresh{false, false, false, false, false, false};
// A changed document with at least one row turns every control on.
const Enabling kChangedWithRows{true, true, true, true, true, true};
// Just loaded or saved with rows: nothing to save until the next change, but rows can still be
// removed and played.
const Enabling kLoadedWithRows{false, false, false, true, true, true};

// Two sounds under the Colony internal path. With the 44-byte header the size cells show, drip is
// 100 + 44 = 144 bytes and hum 60 + 44 = 104.
std::string colonyFile() {
    return rfflBytes({{"sound\\Env\\Colony\\drip.wav", wavBytes(22050, 2, 16, 100)},
                      {"sound\\Env\\Colony\\hum.wav", wavBytes(11025, 1, 8, 60)}});
}

// Colony's sounds with a first sound long enough that reading it never touches the second.
const std::vector<FflEntry> kLongColony = {{"sound\\Env\\Colony\\drip.wav", wavBytes(22050, 2, 16, 4000)},
                                           {"sound\\Env\\Colony\\hum.wav", wavBytes(11025, 1, 8, 60)}};

// Keeps the read faults of one test to that test.
struct Disarm {
    // Runs at scope exit, so a failed QCOMPARE that returns early still clears the read faults it
    // armed.
    ~Disarm() { faults::disarm(); }
};

// The fast files the session is told were written, in order.
struct WriteRecorder : SessionListener {
    // Joins the session's listeners on construction and leaves them in the destructor, so the
    // session holds no pointer to a recorder that is gone.
    explicit WriteRecorder(GameSession& s) : session(s) { session.addListener(this); }
    ~WriteRecorder() override { session.removeListener(this); }
    void fastFileWritten(const std::string& path) override { written << fromPath(path); }
    GameSession& session;
    QStringList written;
};

// A WAV of the same header and length as `wav` whose samples differ: a file holding it in
// place of `wav` has the same size and the same sound records.
std::string sameHeaderOtherSamples(std::string wav) {
    // XOR with a nonzero constant changes every byte from offset 44 on, past the header, while the
    // header and the length stay as they were.
    for (std::size_t i = 44; i < wav.size(); ++i) wav[i] = char(wav[i] ^ 0x5A);
    return wav;
}

} // namespace

// Each private slot is one case; a slot with a _data partner runs once for each row of that table.
class EditorTest : public QObject {
    Q_OBJECT
private slots:
    // A fixed US English locale makes sizes come out with a grouping comma and a point, as in
    // "1,024.00 KB", whatever the machine's own locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void controlsAndMenus();
    void titleMarkAndEnabling();
    void sizeDisplay_data();
    void sizeDisplay();
    void addWavDecisions();
    void loadThroughTheMainWindow();
    void removeKeepsRecordsWithRows();
    void playRows();
    void setInternalPath();
    void saveAndSaveAs();
    void saveOverTheSourceFile();
    void saveFailureLeavesTargetAndMark();
    void saveGuards_data();
    void saveGuards();
    void registration_data();
    void registration();
    void registrationWithoutCatalogue_data();
    void registrationWithoutCatalogue();
    void helpAndAbout();
    void mainWindowHandOver();
    void changedSourceAsksToReload_data();
    void changedSourceAsksToReload();
    void failedReadBackKeepsTheDocument_data();
    void failedReadBackKeepsTheDocument();
    void failedOpenKeepsTheRowsRead_data();
    void failedOpenKeepsTheRowsRead();
    void toldOfAWriteToItsFile_data();
    void toldOfAWriteToItsFile();
    void saveTellsTheSession();
};

// Checks the fixed parts of a new editor: its menus, captions and tooltips, that each caption fits
// and each control can be pressed, the tree's columns and the first enabled state.
void EditorTest::controlsAndMenus() {
    EditorFixture f;
    Tnewffl* e = f.editor;
    // A new editor shows the untitled title with no change mark.
    QCOMPARE(e->windowTitle(), kUntitled);
    // Each line pairs the caption, with & before the mnemonic, with its shortcut; Save As and Exit
    // have none.
    QCOMPARE(menuLines(control<QMenu>(*e, "File1")),
             QStringList({"&New|Ctrl+N", "&Open|Ctrl+O", "-", "&Save|Ctrl+S", "Save &As|", "-", "&Exit|"}));
    QCOMPARE(menuLines(control<QMenu>(*e, "Action1")),
             QStringList({"&Add Wav|Ins", "-", "&Remove Wav|Ctrl+R", "-", "R&egister FFL|Ctrl+E"}));
    QCOMPARE(menuLines(control<QMenu>(*e, "Help1")), QStringList({"&Contents|", "-", "&About Fastfile Editor|"}));
    QCOMPARE(menuLines(control<QMenu>(*e, "PopupMenu1")),
             QStringList({"&Add Wav|", "&Remove Wav|", "-", "&Play Selected Wav|"}));
    // Only File, Action and Help sit on the menu bar; PopupMenu1 is the tree's context menu.
    QCOMPARE(e->menuBar()->actions().size(), 3);

    // Each control with its expected caption and tooltip; an empty hint means the control has no
    // tooltip.
    const struct {
        QWidget* w;
        const char* text;
        const char* hint;
    } controls[] = {
        {control<QToolButton>(*e, "newfflb"), "", "New Fastfile"},
        {control<QToolButton>(*e, "openfflb"), "", "Open Fastfile"},
        {control<QToolButton>(*e, "savefflb"), "", "Save Fastfile"},
        {control<QToolButton>(*e, "registerfflb"), "", "Register Fastfile In FFINFO.TXT"},
        {control<QToolButton>(*e, "helpb"), "", "Help On Fastfile Editor"},
        {control<QPushButton>(*e, "addwavb"), "Add Wav", "Add A Wav To Fastfile"},
        {control<QPushButton>(*e, "removewavb"), "Remove Wav", "Remove Selected Wav From Fastfile"},
        {control<QPushButton>(*e, "playwavb"), "Play Wav", "Play Selected Wav"},
        {control<QPushButton>(*e, "setbutton"), "Set", "Click To SET The Internal Path"},
        {control<QPushButton>(*e, "registerinavpb"), "Register FFL", "Register Fastfile In FFINFO.TXT"},
        {control<QPushButton>(*e, "SpeedButton4"), "Open &Help", "Open Fastfile Editor Help"},
        {control<QLabel>(*e, "fflpath"), "sound\\Env\\MyLevel", "Internal Path"},
        {control<QLabel>(*e, "reglabel"), "No", "Is Fastfile Registered For Use In DivU"},
        {control<QLabel>(*e, "fsize"), "0.00 KB", "Fastfile File Size"},
        {control<QGroupBox>(*e, "sizefmt"), "FFL Size In:", "View FFL Size In MB or KB"},
        {control<QLabel>(*e, "Label1"), "Internal Path:", ""},
        {control<QLabel>(*e, "Label3"), "Fast File Registered:", ""},
        {control<QLabel>(*e, "fslabel"), "FFL File Size:", ""},
        {control<QGroupBox>(*e, "GroupBox1"), "Fast File Contents", ""},
        {control<QGroupBox>(*e, "GroupBox2"), "Fast File Info:", ""},
        {control<QGroupBox>(*e, "GroupBox3"), "Options", ""},
        {control<QGroupBox>(*e, "GroupBox4"), "Help", ""},
    };
    // Shown and exposed, so geometry and font metrics are the laid-out ones that the fit and press
    // checks below measure.
    e->show();
    QVERIFY(QTest::qWaitForWindowExposed(e));
    for (const auto& c : controls) {
        const QString what = c.w->objectName();
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(c.w)) {
            text = b->text();
            // The caption shows whole beside the button's picture, if it has one.
            const int icon = b->icon().isNull() ? 0 : b->iconSize().width();
            // The & of a mnemonic is not drawn, so it is removed before measuring.
            QVERIFY2(b->fontMetrics().horizontalAdvance(QString(text).remove('&')) + icon <= b->contentsRect().width(),
                     qPrintable(what));
        } else if (auto* l = qobject_cast<QLabel*>(c.w)) {
            text = l->text();
            QVERIFY2(captionFits(l), qPrintable(what));
        } else if (auto* g = qobject_cast<QGroupBox*>(c.w)) {
            text = g->title();
            // A group box title must be strictly narrower than the box itself.
            QVERIFY2(g->fontMetrics().horizontalAdvance(text) < g->width(), qPrintable(what));
        }
        QCOMPARE(text, QString::fromLatin1(c.text));
        QCOMPARE(c.w->toolTip(), QString::fromLatin1(c.hint));
        // Inside the window, and what a press there reaches.
        QVERIFY2(e->rect().contains(QRect(c.w->mapTo(e, QPoint()), c.w->size())), qPrintable(what));
        // Group boxes are left out of the press check. For every other control, a press at its
        // centre must land on the control or on one of its children.
        if (!qobject_cast<QGroupBox*>(c.w)) {
            QWidget* reached = pressTarget(e, centreIn(e, c.w));
            QVERIFY2(reached == c.w || c.w->isAncestorOf(reached), qPrintable(what + " covered by " + reached->objectName()));
        }
    }
    QCOMPARE(control<QLineEdit>(*e, "fflpathbox")->text(), QStringLiteral("MyLevel"));
    QCOMPARE(e->statusText(), QStringLiteral("Ready"));
    QVERIFY(control<QRadioButton>(*e, "sizeKB")->isChecked());
    QCOMPARE(control<QRadioButton>(*e, "sizeKB")->text() + control<QRadioButton>(*e, "sizeMB")->text(), QStringLiteral("KBMB"));

    QStringList headers;
    QTreeWidget* const ffl = control<QTreeWidget>(*e, "ffl");
    for (int i = 0; i < ffl->columnCount(); ++i) headers << ffl->headerItem()->text(i);
    QCOMPARE(headers, QStringList({"Filename", "Internal Path", "Rate", "Channels", "Bits", "File Size"}));
    QCOMPARE(ffl->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(ffl->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(enablingOf(e), kFresh);
    // Register is enabled in all three places even on a fresh document; its refusals are checked
    // in registration.
    QVERIFY(control<QToolButton>(*e, "registerfflb")->isEnabled() && control<QPushButton>(*e, "registerinavpb")->isEnabled() &&
            control<QAction>(*e, "RegisterFFL1")->isEnabled());

    // Each heading, and a row of a usual sound, shows whole in its column.
    f.addWavAsIs("drip.wav", wavBytes(96000, 2, 24, 100));
    QCOMPARE(f.rowTexts(0).size(), 1);
    const QFontMetrics heading = ffl->header()->fontMetrics();
    for (int i = 0; i < ffl->columnCount(); ++i) {
        const QString cell = ffl->topLevelItem(0)->text(i);
        // Both the heading and the cell must be strictly narrower than the column.
        QVERIFY2(heading.horizontalAdvance(headers[i]) < ffl->columnWidth(i), qPrintable(headers[i]));
        QVERIFY2(ffl->fontMetrics().horizontalAdvance(cell) < ffl->columnWidth(i), qPrintable(cell));
    }
}

// Follows the change mark and the enabled controls through adding, removing and New, along with
// the popup menu's items.
void EditorTest::titleMarkAndEnabling() {
    EditorFixture f;
    Tnewffl* e = f.editor;
    f.addWav("drip.wav", wavBytes(22050, 1, 16, 10));
    // One added sound marks the title with "*" and turns on every control in Enabling.
    QCOMPARE(e->windowTitle(), kUntitled + "*");
    QCOMPARE(enablingOf(e), kChangedWithRows);
    f.addWav("hum.wav", wavBytes(22050, 1, 16, 10));
    QCOMPARE(e->windowTitle(), kUntitled + "*");   // one mark, however many changes
    QVERIFY(e->HasUnsavedMark());

    // The popup follows the buttons; Add is always there.
    QMenu* shownMenu = nullptr;
    // The hook takes the place of showing the popup and records which menu would have been shown.
    e->popupHook = [&](QMenu* m, const QPoint&) { shownMenu = m; };
    // Emitting the signal directly runs the editor's context-menu handler without a real right
    // click.
    emit control<QTreeWidget>(*e, "ffl")->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(shownMenu, control<QMenu>(*e, "PopupMenu1"));
    for (const char* item : {"RemoveWav2", "PlaySelectedWav1", "AddWav2"}) QVERIFY2(control<QAction>(*e, item)->isEnabled(), item);

    // Row 0 is selected and removed twice, which empties the two-row list.
    for (int i = 0; i < 2; ++i) {
        f.select(0);
        e->removewavbClick();
    }
    QCOMPARE(control<QTreeWidget>(*e, "ffl")->topLevelItemCount(), 0);
    // With no rows the document is still changed, so the save controls stay on while Remove and
    // Play go off.
    QCOMPARE(enablingOf(e), (Enabling{true, true, true, false, false, false}));
    // Running the popup's refresh again brings its items in line with the now empty list.
    e->PopupMenu1Popup();
    QVERIFY(!control<QAction>(*e, "RemoveWav2")->isEnabled() && !control<QAction>(*e, "PlaySelectedWav1")->isEnabled() &&
            control<QAction>(*e, "AddWav2")->isEnabled());

    // New clears everything: no mark, the fresh enabled state, a zero size and not registered.
    e->New1Click();
    QCOMPARE(e->windowTitle(), kUntitled);
    QCOMPARE(enablingOf(e), kFresh);
    QCOMPARE(control<QLabel>(*e, "fsize")->text(), QStringLiteral("0.00 KB"));
    QCOMPARE(control<QLabel>(*e, "reglabel")->text(), QStringLiteral("No"));
}

void EditorTest::sizeDisplay_data() {
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<QString>("kb");
    QTest::addColumn<QString>("mb");
    // Sizes are whole WAV files, header included. For two rows, 1000 + 536 = 1536 bytes, 1536 /
    // 1024 = 1.50 KB, and 1536 / 1048576 ≈ 0.0015, which shows as 0.00 MB. 1048576 bytes are 1024
    // KB, grouped as 1,024.00 under the US locale, and exactly 1.00 MB.
    QTest::newRow("empty") << QList<int>{} << "0.00 KB" << "0.00 MB";
    QTest::newRow("1536 bytes in two rows") << QList<int>{1000, 536} << "1.50 KB" << "0.00 MB";
    QTest::newRow("1048576 bytes") << QList<int>{1048576} << "1,024.00 KB" << "1.00 MB";
}

void EditorTest::sizeDisplay() {
    QFETCH(QList<int>, sizes);
    QFETCH(QString, kb);
    QFETCH(QString, mb);
    EditorFixture f;
    for (int i = 0; i < sizes.size(); ++i) {
        // wavBytes takes the data length, so 44 is taken off each size to give a file of exactly
        // sizes[i] bytes, named s0.wav, s1.wav and so on.
        f.h.dialogs.answerPath(f.writeWav(toPath(QStringLiteral("s%1.wav").arg(i)), wavBytes(8000, 1, 8, std::uint32_t(sizes[i] - 44))));
        // More than the game plays: taken as it is.
        if (sizes[i] - 44 > 250000) f.h.dialogs.answerChoice(QStringLiteral("Use As Is"));
        // At 1000000 bytes or more Add asks whether to go on with a large file, and Yes keeps it.
        // The 1048576 row meets both this question and the Use As Is choice, queued in the order
        // they come up.
        if (sizes[i] >= 1000000) f.h.dialogs.answerButton(true);
        f.editor->addwavbClick();
    }
    QCOMPARE(f.rowTexts(0).size(), sizes.size());
    QLabel* const fsize = control<QLabel>(*f.editor, "fsize");
    QCOMPARE(fsize->text(), kb);
    // Clicking a radio button switches the unit at once, and switching back gives the KB text
    // again.
    control<QRadioButton>(*f.editor, "sizeMB")->click();
    QCOMPARE(fsize->text(), mb);
    control<QRadioButton>(*f.editor, "sizeKB")->click();
    QCOMPARE(fsize->text(), kb);
}

// Checks the questions and refusals Add can raise and what each leaves in the list and the title.
void EditorTest::addWavDecisions() {
    EditorFixture f;
    Tnewffl* e = f.editor;
    f.addWavAsIs("drip.wav", wavBytes(96000, 2, 24, 100));
    // front() is the open dialog that Add raised.
    QCOMPARE(f.h.dialogs.shown().front().options.title, QStringLiteral("Add Wav To FFL"));
    QCOMPARE(f.h.dialogs.shown().front().options.filter, QStringLiteral("Wave Audio Files (*.wav)|*.wav"));
    QStringList cells;
    QTreeWidget* const ffl = control<QTreeWidget>(*e, "ffl");
    for (int c = 0; c < 6; ++c) cells << ffl->topLevelItem(0)->text(c);
    // 100 data bytes plus the header give a File Size of 144, and the row takes the document's
    // internal path sound\Env\MyLevel.
    QCOMPARE(cells, QStringList({"drip.wav", "sound\\Env\\MyLevel", "96000", "2 Stereo", "24", "144"}));

    // The same name again is refused, and changes nothing; another case is another name.
    f.h.dialogs.clear();
    e->New1Click();
    f.addWav("drip.wav", wavBytes(22050, 1, 8, 10));
    // A second drip.wav goes in through a plain click, so the refusal box is the last dialog
    // shown.
    f.h.dialogs.answerPath(f.writeWav("drip.wav", wavBytes(22050, 1, 8, 10)));
    e->addwavbClick();
    QCOMPARE(f.h.dialogs.texts().last(), QStringLiteral("Wav with Same Name Already In List"));
    // The two names differ only in case, yet both rows are kept, so the same-name check compares
    // names case-sensitively.
    f.addWav("DRIP.WAV", wavBytes(22050, 1, 8, 10));
    QCOMPARE(f.rowTexts(0), QStringList({"drip.wav", "DRIP.WAV"}));

    // 999,999 bytes: no question; 1,000,000: the question, and No keeps the mark only. Both
    // hold more than the game plays, and are taken as they are when Add warns of it.
    e->New1Click();
    f.h.dialogs.clear();
    // 999999 bytes is under the 1000000 limit, so only the open dialog and the Use As Is choice
    // come up.
    f.addWavAsIs("small.wav", wavBytes(8000, 1, 8, 999999 - 44));
    QCOMPARE(f.h.dialogs.kinds(), QStringList({"open", "choice"}));
    QCOMPARE(ffl->topLevelItemCount(), 1);
    e->New1Click();
    f.h.dialogs.clear();
    f.h.dialogs.answerPath(f.writeWav("big.wav", wavBytes(8000, 1, 8, 1000000 - 44)));
    f.h.dialogs.answerChoice(QStringLiteral("Use As Is"));
    // No to the size question: no row is added, yet the title carries the mark.
    f.h.dialogs.answerButton(false);
    e->addwavbClick();
    QCOMPARE(f.h.dialogs.texts().last(), QStringLiteral("File Is Quite Large (Abut 1MB), Are You Sure?"));
    QCOMPARE(f.h.dialogs.kinds(), QStringList({"open", "choice", "warningyesno"}));
    QCOMPARE(ffl->topLevelItemCount(), 0);
    QCOMPARE(e->windowTitle(), kUntitled + "*");

    // A file that is not a WAV: the error box naming it and its fault, and no row.
    e->New1Click();
    f.h.dialogs.clear();
    // Thirty "x" bytes do not begin with RIFF, and the error text names the full path and that
    // fault.
    f.addWav("short.wav", std::string(30, 'x'));
    QCOMPARE(f.h.dialogs.shown().back().kind, QStringLiteral("error"));
    QCOMPARE(f.h.dialogs.shown().back().text,
             fromPath(f.h.dir.file("wavs/short.wav")) + " is not a WAV file: it does not begin with \"RIFF\".");
    QCOMPARE(ffl->topLevelItemCount(), 0);
    // The document's rows stay empty, not just the tree, while the failed attempt still marks the
    // title.
    QCOMPARE(e->document().rows.size(), std::size_t(0));
    QCOMPARE(e->windowTitle(), kUntitled + "*");

    // A file name the saved file would list differently: refused before anything changes.
    e->New1Click();
    f.h.dialogs.clear();
    // a.b.wav holds two dots. The refusal comes before any change, so the title stays unmarked,
    // unlike the large-file and non-WAV cases above.
    f.addWav("a.b.wav", wavBytes(8000, 1, 8, 10));
    QCOMPARE(f.h.dialogs.shown().back().kind, QStringLiteral("message"));
    QVERIFY2(f.h.dialogs.shown().back().text.startsWith(QStringLiteral("The name \"a.b.wav\" holds more than one \".\"")),
             qPrintable(f.h.dialogs.shown().back().text));
    QCOMPARE(ffl->topLevelItemCount(), 0);
    QCOMPARE(e->windowTitle(), kUntitled);
}

// Loads through the editor's Open, which reads the file via the main window, and checks the rows,
// labels and enabled state, then loads a non-fast file and a missing one.
void EditorTest::loadThroughTheMainWindow() {
    // The catalogue names the file in upper case, so the later Yes in reglabel shows that the
    // lookup ignores case.
    EditorFixture f("sound\\Env\\Colony;COLONY.FFL\r\n");
    const QString path = f.writeFastFile("colony.ffl", colonyFile());
    f.h.dialogs.answerPath(path);
    // Open asks for a path and loads it; unanswered() being empty shows every queued answer was
    // used.
    f.editor->Open1Click();
    QCOMPARE(f.h.dialogs.shown().front().options.title, QStringLiteral("Open Fastfile"));
    QCOMPARE(f.h.dialogs.shown().front().options.filter, QStringLiteral("Fastfiles|*.ffl"));
    QCOMPARE(f.h.dialogs.unanswered(), QStringList());

    Tnewffl* e = f.editor;
    QCOMPARE(e->windowTitle(), kPrefix + path);
    QCOMPARE(f.rowTexts(0), QStringList({"drip.wav", "hum.wav"}));
    // Loaded rows take their internal path from the file's records.
    QCOMPARE(f.rowTexts(1), QStringList({"sound\\Env\\Colony", "sound\\Env\\Colony"}));
    QCOMPARE(f.rowTexts(3), QStringList({"2 Stereo", "1 Mono"}));
    QCOMPARE(f.rowTexts(4), QStringList({"16 bit", "8 bit"}));
    // File sizes include the 44-byte header: 100 + 44 and 60 + 44.
    QCOMPARE(f.rowTexts(5), QStringList({"144", "104"}));
    // Only the start of the rate cell is fixed.
    QVERIFY(f.rowTexts(2).at(0).startsWith("22050"));
    // Rows read from a file carry RowKind::Entry in their user data.
    QCOMPARE(control<QTreeWidget>(*e, "ffl")->topLevelItem(0)->data(0, Qt::UserRole).toInt(), int(RowKind::Entry));
    QCOMPARE(control<QLabel>(*e, "fflpath")->text(), QStringLiteral("sound\\Env\\Colony"));
    // The path box shows the part after sound\Env\.
    QCOMPARE(control<QLineEdit>(*e, "fflpathbox")->text(), QStringLiteral("Colony"));
    QCOMPARE(control<QLabel>(*e, "reglabel")->text(), QStringLiteral("Yes"));   // the catalogue names it in another case
    QCOMPARE(enablingOf(e), kLoadedWithRows);
    // 144 + 104 = 248 bytes, and 248 / 1024 ≈ 0.242, shown as 0.24 KB.
    QCOMPARE(control<QLabel>(*e, "fsize")->text(), QStringLiteral("0.24 KB"));
    // The main window read it, logged it, and shows nothing afterwards.
    QVERIFY(f.log().contains(QStringLiteral("Attempting to open ") + path));
    QCOMPARE(control<Caption>(*f.main, "fflname")->text(), QStringLiteral("No FFL Opened"));
    QCOMPARE(control<SoundList>(*f.main, "wavlist")->count(), 0);

    // A file the main window refuses: the path in the title, no rows.
    const QString notFfl = f.writeFastFile("snd5.ffl", std::string(64, 'z'));
    e->LoadIntoEditor(notFfl);
    QCOMPARE(e->windowTitle(), kPrefix + notFfl);
    QCOMPARE(control<QTreeWidget>(*e, "ffl")->topLevelItemCount(), 0);
    // originalMark is set on the document even though no rows were read.
    QVERIFY(e->document().originalMark);

    // A file that cannot be opened lists nothing, not the sounds of the file shown before.
    f.main->OpenFastFile(path);
    f.h.dialogs.clear();
    e->LoadIntoEditor(f.fastFilePath("gone.ffl"));
    QCOMPARE(control<QTreeWidget>(*e, "ffl")->topLevelItemCount(), 0);
    QCOMPARE(f.h.dialogs.shown().size(), std::size_t(1));   // the main window's missing-file box only
    QCOMPARE(f.h.dialogs.shown().front().kind, QStringLiteral("error"));
}

// After a middle row is removed, each remaining row must keep its own WAV record, its size and
// what it plays.
void EditorTest::removeKeepsRecordsWithRows() {
    EditorFixture f;
    Tnewffl* e = f.editor;
    // Data lengths 10, 20 and 30 give files of 54, 64 and 74 bytes.
    const std::string a = wavBytes(8000, 1, 8, 10), b = wavBytes(8000, 1, 8, 20), c = wavBytes(8000, 1, 8, 30);
    f.addWav("a.wav", a);
    f.addWav("b.wav", b);
    f.addWav("c.wav", c);
    f.select(1);
    e->removewavbClick();
    QCOMPARE(f.rowTexts(0), QStringList({"a.wav", "c.wav"}));
    // Row 1 now holds c.wav's record, source path included, so rows and records stay in step after
    // a removal.
    QCOMPARE(e->document().rows.at(1).wav.source, f.h.dir.file("wavs/c.wav"));
    QCOMPARE(control<QLabel>(*e, "fsize")->text(), QStringLiteral("0.13 KB"));   // 54 + 74 bytes
    QVERIFY(control<QToolButton>(*e, "savefflb")->isEnabled());
    // Nothing selected: nothing removed.
    control<QTreeWidget>(*e, "ffl")->clearSelection();
    e->removewavbClick();
    QCOMPARE(control<QTreeWidget>(*e, "ffl")->topLevelItemCount(), 2);
    f.select(1);
    // Playing row 1 plays c.wav, the record that moved up with its row.
    e->playwavbClick();
    QCOMPARE(f.h.sound.fileNames(), QStringList({"c.wav"}));
}

// Plays rows read from a fast file and rows added from WAV files, then a row whose fast file has
// gone.
void EditorTest::playRows() {
    EditorFixture f;
    const std::string drip = wavBytes(22050, 2, 16, 100);
    const QString path = f.writeFastFile("colony.ffl", colonyFile());
    // Rows 0 and 1 come from the fast file, and row 2 is the added WAV.
    f.editor->LoadIntoEditor(path);
    f.addWav("new.wav", wavBytes(8000, 1, 8, 10));
    control<QTreeWidget>(*f.editor, "ffl")->clearSelection();
    // With nothing selected, Play plays nothing.
    f.editor->playwavbClick();
    QVERIFY(f.h.sound.played.empty());

    f.select(0);
    f.editor->playwavbClick();
    f.select(2);
    QTreeWidget* const ffl = control<QTreeWidget>(*f.editor, "ffl");
    // Double-clicking row 2 plays it the way Play does.
    emit ffl->itemDoubleClicked(ffl->topLevelItem(2), 0);
    QCOMPARE(f.h.sound.played.size(), std::size_t(2));
    // A loaded row plays as an in-memory image whose bytes equal the sound stored in the fast
    // file.
    QCOMPARE(std::string(f.h.sound.played[0].image.begin(), f.h.sound.played[0].image.end()), drip);
    // An added row plays from its WAV file's path.
    QCOMPARE(f.h.sound.played[1].path, f.h.dir.file("wavs/new.wav"));
    QCOMPARE(f.editor->statusText(), QStringLiteral("Ready"));

    // The current file gone: the I/O error box, nothing played.
    std::filesystem::remove(toPath(path));
    f.select(1);
    f.editor->playwavbClick();
    // The count stays at two, so the failed read played nothing.
    QCOMPARE(f.h.sound.played.size(), std::size_t(2));
    QCOMPARE(f.h.dialogs.shown().back().kind, QStringLiteral("ioerror"));
}

// Set rewrites the internal path of the document and every row, and refuses a path the saved file
// would list differently.
void EditorTest::setInternalPath() {
    EditorFixture f;
    f.editor->LoadIntoEditor(f.writeFastFile("colony.ffl", colonyFile()));
    control<QLineEdit>(*f.editor, "fflpathbox")->setText(QStringLiteral("Level2"));
    control<QPushButton>(*f.editor, "setbutton")->click();
    QCOMPARE(control<QLabel>(*f.editor, "fflpath")->text(), QStringLiteral("sound\\Env\\Level2"));
    QCOMPARE(f.rowTexts(1), QStringList({"sound\\Env\\Level2", "sound\\Env\\Level2"}));
    QVERIFY(f.editor->HasUnsavedMark());
    QVERIFY(control<QToolButton>(*f.editor, "savefflb")->isEnabled());
    f.addWav("x.wav", wavBytes(8000, 1, 8, 10));
    // A row added after Set takes the new path too.
    QCOMPARE(f.rowTexts(1).last(), QStringLiteral("sound\\Env\\Level2"));

    // A path the saved file would list differently: the box says why, and the path, the rows
    // and the title stay as they were.
    f.h.dialogs.answerPath(f.fastFilePath("level2.ffl"));
    // Saved under a name, the document is unmarked and the Save button goes off.
    f.editor->SaveAs1Click();
    QVERIFY(!f.editor->HasUnsavedMark());
    const QString title = f.editor->windowTitle();
    f.h.dialogs.clear();
    control<QLineEdit>(*f.editor, "fflpathbox")->setText(QStringLiteral("Level.3"));
    // Level.3 holds a dot, and the refusal is the only dialog.
    control<QPushButton>(*f.editor, "setbutton")->click();
    QCOMPARE(f.h.dialogs.shown().size(), std::size_t(1));
    QCOMPARE(f.h.dialogs.shown()[0].kind, QStringLiteral("message"));
    QVERIFY2(f.h.dialogs.shown()[0].text.startsWith(
                 QStringLiteral("The internal path \"sound\\Env\\Level.3\" holds \".\", which the game's reader")),
             qPrintable(f.h.dialogs.shown()[0].text));
    QCOMPARE(control<QLabel>(*f.editor, "fflpath")->text(), QStringLiteral("sound\\Env\\Level2"));
    QCOMPARE(f.rowTexts(1), QStringList({"sound\\Env\\Level2", "sound\\Env\\Level2", "sound\\Env\\Level2"}));
    QCOMPARE(f.editor->windowTitle(), title);
    // The refused Set leaves the document unmarked, so Save stays off.
    QVERIFY(!control<QToolButton>(*f.editor, "savefflb")->isEnabled());
}

// Save on an untitled document asks for a name, Save on a named one writes without asking, and
// Save As always asks.
void EditorTest::saveAndSaveAs() {
    EditorFixture f;
    Tnewffl* e = f.editor;
    const std::string a = wavBytes(8000, 1, 8, 10);
    f.addWav("a.wav", a);
    // Untitled: Save asks for a name.
    f.h.dialogs.clear();
    f.saveAs("mine.ffl");
    QCOMPARE(f.h.dialogs.shown().size(), std::size_t(1));
    // The only dialog is Save As, with an overwrite prompt and the fast-file filter.
    const auto& dialog = f.h.dialogs.shown().front();
    QCOMPARE(dialog.kind, QStringLiteral("save"));
    QCOMPARE(dialog.text, QStringLiteral("Save Fastfile As"));
    QVERIFY(dialog.options.overwritePrompt);
    QCOMPARE(dialog.options.filter, QStringLiteral("Fastfiles|*.ffl"));
    const QString mine = f.fastFilePath("mine.ffl");
    QCOMPARE(e->windowTitle(), kPrefix + mine);
    // After saving, Save goes off until the next change while Remove and Play stay on.
    QCOMPARE(enablingOf(e), kLoadedWithRows);
    // The saved row becomes RowKind::Entry, as a loaded row is.
    QCOMPARE(control<QTreeWidget>(*e, "ffl")->topLevelItem(0)->data(0, Qt::UserRole).toInt(), int(RowKind::Entry));
    const auto listing = rffl::readFastFile(toPath(mine));
    QCOMPARE(listing.recs.size(), std::size_t(1));
    // The record's path is the document's internal path.
    QCOMPARE(listing.recs[0].path, std::string("sound\\Env\\MyLevel"));

    // Titled: Save writes again without asking.
    f.addWav("b.wav", wavBytes(8000, 1, 8, 20));
    f.h.dialogs.clear();
    // Triggering the menu action takes the same path as the button.
    control<QAction>(*e, "Save1")->trigger();
    QCOMPARE(f.h.dialogs.shown().size(), std::size_t(0));
    QCOMPARE(rffl::readFastFile(toPath(mine)).recs.size(), std::size_t(2));
    QVERIFY(!e->HasUnsavedMark());

    // Save As always asks; cancel writes nothing and keeps the mark.
    f.addWav("c.wav", wavBytes(8000, 1, 8, 30));
    f.h.dialogs.clear();
    f.h.dialogs.answerCancel();
    // Cancel leaves the file with its two records and the document marked.
    e->SaveAs1Click();
    QCOMPARE(f.h.dialogs.texts(), QStringList({"Save Fastfile As"}));
    QVERIFY(e->HasUnsavedMark());
    QCOMPARE(rffl::readFastFile(toPath(mine)).recs.size(), std::size_t(2));
    f.h.dialogs.answerPath(f.fastFilePath("other.ffl"));
    e->SaveAs1Click();
    QCOMPARE(e->windowTitle(), kPrefix + f.fastFilePath("other.ffl"));
    QCOMPARE(rffl::readFastFile(toPath(f.fastFilePath("other.ffl"))).recs.size(), std::size_t(3));

    // An empty document is saved as a bare header.
    e->New1Click();
    f.saveAs("empty.ffl");
    // With no sounds the written file is exactly 20 bytes, the header alone.
    QCOMPARE(f.h.dir.read("game/fastfile/empty.ffl").size(), std::size_t(20));
    QCOMPARE(e->windowTitle(), kPrefix + f.fastFilePath("empty.ffl"));
}

// Saves a loaded file with one more sound over itself and checks each sound's bytes in the result.
void EditorTest::saveOverTheSourceFile() {
    EditorFixture f;
    const QString path = f.writeFastFile("colony.ffl", colonyFile());
    f.editor->LoadIntoEditor(path);
    const std::string added = wavBytes(8000, 1, 8, 33);
    f.addWav("added.wav", added);
    // Save on a document that has a path raises no dialog.
    f.editor->savefflbClick();
    QCOMPARE(f.h.dialogs.unanswered(), QStringList());
    const auto listing = rffl::readFastFile(toPath(path));
    QCOMPARE(listing.recs.size(), std::size_t(3));
    const std::string bytes = f.h.dir.read("game/fastfile/colony.ffl");
    const std::string expected[] = {wavBytes(22050, 2, 16, 100), wavBytes(11025, 1, 8, 60), added};
    // Each record's bytes, found by its offset and length, must equal the WAV it came from, so the
    // two sounds taken from the file being overwritten come through the rewrite byte for byte.
    for (std::size_t i = 0; i < 3; ++i)
        QCOMPARE(bytes.substr(std::size_t(listing.recs[i].offset), std::size_t(listing.recs[i].length)), expected[i]);
    QCOMPARE(f.rowTexts(0), QStringList({"drip.wav", "hum.wav", "added.wav"}));
}

// A save whose input cannot be read must leave the target, the document and the folder as they
// were.
void EditorTest::saveFailureLeavesTargetAndMark() {
    EditorFixture f;
    const QString path = f.writeFastFile("colony.ffl", colonyFile());
    f.editor->LoadIntoEditor(path);
    f.addWav("gone.wav", wavBytes(8000, 1, 8, 10));
    // The added WAV is deleted before saving, so reading it for the write fails.
    std::filesystem::remove(f.h.dir.file("wavs/gone.wav"));
    f.editor->savefflbClick();
    QCOMPARE(f.h.dialogs.shown().back().kind, QStringLiteral("ioerror"));
    // The target keeps its old bytes exactly; the document keeps its mark, the Save button and all
    // three rows.
    QCOMPARE(f.h.dir.read("game/fastfile/colony.ffl"), colonyFile());
    QVERIFY(f.editor->HasUnsavedMark());
    QVERIFY(control<QToolButton>(*f.editor, "savefflb")->isEnabled());
    QCOMPARE(control<QTreeWidget>(*f.editor, "ffl")->topLevelItemCount(), 3);
    // No temporary file is left beside the target.
    QStringList left;
    for (const auto& entry : std::filesystem::directory_iterator(f.fastfileDir))
        left << QString::fromStdString(entry.path().filename().string());
    left.sort();
    QCOMPARE(left, QStringList({"FFINFO.TXT", "colony.ffl"}));
}

// Each row: the loaded file's name, Save or Save As, the Yes/No answers, the box texts and kinds
// expected, and whether the file ends up written.
void EditorTest::saveGuards_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<bool>("written");
    const QString common = QStringLiteral("Dont Add Or Remove Wavs From COMMON.FFL!!!");
    const QString original = QStringLiteral("Fastfile Is Original, You Shouldn't Add New Wavs To Them..Create your own");
    const QString really = QStringLiteral("Really Save Over Original (Not Recommended)?");
    // Both guards are warnings: the first two boxes look like warnings, the question too.
    const QStringList warnOnly{"warning"};
    const QStringList warnAndAsk{"warning", "warningyesno"};
    // COMMON.FFL, in either case, stops the save with one warning and writes nothing, Save As too.
    QTest::newRow("common, save") << "COMMON.FFL" << false << QList<bool>{} << QStringList{common} << warnOnly << false;
    QTest::newRow("common, save as") << "common.ffl" << true << QList<bool>{} << QStringList{common} << warnOnly << false;
    // SND5.FFL counts as an original: a warning, then a question, and No writes nothing.
    QTest::newRow("original, no") << "SND5.FFL" << false << QList<bool>{false} << QStringList{original, really}
                                  << warnAndAsk << false;
    QTest::newRow("original, yes") << "snd5.ffl" << false << QList<bool>{true} << QStringList{original, really}
                                   << warnAndAsk << true;
    // Save As onto an original meets the same guards first, then the Save As dialog, and the file
    // is written.
    QTest::newRow("original, save as") << "Snd51.ffl" << true << QList<bool>{true}
                                       << QStringList{original, really, "Save Fastfile As"}
                                       << warnAndAsk + QStringList{"save"} << true;
    // SND1.FFL raises no box and is written, so not every SND name counts as original.
    QTest::newRow("snd1 is not original") << "SND1.FFL" << false << QList<bool>{} << QStringList{} << QStringList{}
                                          << true;
}

void EditorTest::saveGuards() {
    QFETCH(QString, source);
    QFETCH(bool, saveAs);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, kinds);
    QFETCH(bool, written);
    EditorFixture f;
    const std::string name = toPath(source);
    // Compared in upper case, matching both COMMON rows.
    const bool isCommon = source.toUpper() == "COMMON.FFL";
    // A COMMON.FFL file is built by commonBytes with one sound, so it loads one row; any other
    // name gets the two colony sounds.
    const std::string bytes = isCommon ? commonBytes({{"drip.wav", wavBytes(22050, 1, 8, 10)}}) : colonyFile();
    const QString path = f.writeFastFile(name, bytes);
    f.editor->LoadIntoEditor(path);
    QCOMPARE(control<QTreeWidget>(*f.editor, "ffl")->topLevelItemCount(), isCommon ? 1 : 2);
    f.addWav("extra.wav", wavBytes(8000, 1, 8, 10));
    f.h.dialogs.clear();
    // Yes/No answers are queued in the order the questions come.
    for (bool a : answers) f.h.dialogs.answerButton(a);
    if (saveAs) {
        // Save As is answered with the same path, so it writes over the loaded file.
        f.h.dialogs.answerPath(path);
        f.editor->SaveAs1Click();
    } else {
        f.editor->savefflbClick();
    }
    QCOMPARE(f.h.dialogs.texts(), boxes);
    QCOMPARE(f.h.dialogs.kinds(), kinds);
    // The file differs from its first bytes exactly when the save went through, and the mark is
    // cleared exactly then.
    QCOMPARE(f.h.dir.read("game/fastfile/" + name) != bytes, written);
    QCOMPARE(f.editor->HasUnsavedMark(), !written);
}

void EditorTest::registration_data() {
    QTest::addColumn<QByteArray>("catalogue");
    QTest::addColumn<QString>("pathBox");      // the document's internal path is sound\Env\ and this
    QTest::addColumn<bool>("changeAfterSave");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QByteArray>("after");    // the catalogue afterwards ("" for unchanged)
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("listed");  // the main window's fast-file box afterwards

    const QByteArray colony = "sound\\Env\\Colony;colony.ffl\r\n";
    const QString colonyPath = QStringLiteral("sound\\Env\\Colony");
    const QString taken = QStringLiteral("Internal Path Already Registered To Fastfile: colony.ffl");
    const QString already = QStringLiteral("Fastfile Already Registered");
    const QString overwrite = QStringLiteral("Internal Path Is Different..Overwrite?");
    // A path no line names: sound\Env\MyLevel;mine.ffl is appended with CRLF, and the main
    // window's list gains it after Common and the existing path.
    QTest::newRow("new path") << colony << "MyLevel" << false << QList<bool>{} << QStringList{}
                              << colony + "sound\\Env\\MyLevel;mine.ffl\r\n" << "Yes"
                              << QStringList{"Common", colonyPath, "sound\\Env\\MyLevel"};
    // A change after the save blocks registering until the document is saved again.
    QTest::newRow("unsaved change") << colony << "MyLevel" << true << QList<bool>{}
                                    << QStringList{"Save Fastfile First"} << QByteArray() << "No"
                                    << QStringList{"Common", colonyPath};
    // COLONY matches Colony's line regardless of case, so the path counts as taken and nothing is
    // written.
    QTest::newRow("path of another file, other case")
        << colony << "COLONY" << false << QList<bool>{} << QStringList{taken} << QByteArray() << "No"
        << QStringList{"Common", colonyPath};
    // The file is already listed under its own path in another case, so only the Already
    // Registered box comes up, the line stays as it is and the label says Yes.
    QTest::newRow("registered, same path in other case")
        << colony + "SOUND\\env\\MYLEVEL;MINE.FFL\r\n" << "MyLevel" << false << QList<bool>{} << QStringList{already}
        << QByteArray() << "Yes" << QStringList{"Common", colonyPath, "SOUND\\env\\MYLEVEL"};
    // changed lists mine.ffl under sound\Env\Old, ahead of colony.
    const QByteArray changed = "sound\\Env\\Old;mine.ffl\r\n" + colony;
    // Yes rewrites that line in place with the new path, keeping it ahead of colony.
    QTest::newRow("changed path, yes") << changed << "MyLevel" << false << QList<bool>{true}
                                       << QStringList{already, overwrite} << "sound\\Env\\MyLevel;mine.ffl\r\n" + colony
                                       << "Yes" << QStringList{"Common", "sound\\Env\\MyLevel", colonyPath};
    QTest::newRow("changed path, no") << changed << "MyLevel" << false << QList<bool>{false}
                                      << QStringList{already, overwrite} << QByteArray() << "Yes"
                                      << QStringList{"Common", "sound\\Env\\Old", colonyPath};
    // Yes to overwrite, but Colony's path belongs to colony.ffl, so the third box refuses and the
    // catalogue stays.
    QTest::newRow("changed path taken by another file")
        << changed << "Colony" << false << QList<bool>{true} << QStringList{already, overwrite, taken} << QByteArray()
        << "Yes" << QStringList{"Common", "sound\\Env\\Old", colonyPath};
    // mine.ffl is listed twice, the second time as MINE.ffl, and each line is asked about in turn:
    // No keeps A, Yes replaces B's line, written with the lower-case name.
    const QByteArray twice = colony + "sound\\Env\\A;mine.ffl\r\nsound\\Env\\B;MINE.ffl\r\n";
    QTest::newRow("two lines for one file") << twice << "MyLevel" << false << QList<bool>{false, true}
                                            << QStringList{already, overwrite, overwrite}
                                            << colony + "sound\\Env\\A;mine.ffl\r\nsound\\Env\\MyLevel;mine.ffl\r\n"
                                            << "Yes" << QStringList{"Common", colonyPath, "sound\\Env\\A", "sound\\Env\\MyLevel"};
}

// Adds a sound, sets the path box, saves as mine.ffl and registers, then compares the boxes, the
// catalogue, the label and the main window's list with the row.
void EditorTest::registration() {
    QFETCH(QByteArray, catalogue);
    QFETCH(QString, pathBox);
    QFETCH(bool, changeAfterSave);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, boxes);
    QFETCH(QByteArray, after);
    QFETCH(QString, label);
    QFETCH(QStringList, listed);
    EditorFixture f(catalogue.toStdString());
    f.addWav("a.wav", wavBytes(8000, 1, 8, 10));
    control<QLineEdit>(*f.editor, "fflpathbox")->setText(pathBox);
    f.editor->setbuttonClick();
    f.saveAs("mine.ffl");
    if (changeAfterSave) f.addWav("b.wav", wavBytes(8000, 1, 8, 10));
    f.h.dialogs.clear();
    for (bool a : answers) f.h.dialogs.answerButton(a);
    // pending() being 0 shows every queued answer was used.
    f.editor->registerinavpbClick();
    QCOMPARE(f.h.dialogs.texts(), boxes);
    QCOMPARE(f.h.dialogs.pending(), std::size_t(0));
    // An empty after means the catalogue text must be left as it was.
    const std::string expected = (after.isEmpty() ? catalogue : after).toStdString();
    QCOMPARE(QString::fromStdString(f.catalogueText()), QString::fromStdString(expected));
    QCOMPARE(control<QLabel>(*f.editor, "reglabel")->text(), label);
    // The main window's fast-file box lists the catalogue as it is now.
    QCOMPARE(comboLines(control<QComboBox>(*f.main, "fflcombo")), listed);
}

void EditorTest::registrationWithoutCatalogue_data() {
    QTest::addColumn<QByteArray>("catalogue");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("label");
    // Nothing was written, so the label keeps saying what is true.
    QTest::newRow("not registered") << QByteArray("sound\\Env\\Colony;colony.ffl\r\n")
                                    << QStringList{"Error FFINFO.TXT not found!"} << "No";
    QTest::newRow("registered") << QByteArray("sound\\Env\\Old;mine.ffl\r\n")
                                << QStringList{"Fastfile Already Registered", "Error FFINFO.TXT not found!"} << "Yes";
}

// Registers after the catalogue file has been deleted and checks that nothing is written and the
// program goes on.
void EditorTest::registrationWithoutCatalogue() {
    QFETCH(QByteArray, catalogue);
    QFETCH(QStringList, boxes);
    QFETCH(QString, label);
    EditorFixture f(catalogue.toStdString());
    f.addWav("a.wav", wavBytes(8000, 1, 8, 10));
    f.saveAs("mine.ffl");
    // The catalogue file is removed after the save, so registering finds none.
    std::filesystem::remove(f.fastfileDir + "/FFINFO.TXT");
    f.h.dialogs.clear();
    f.editor->registerinavpbClick();
    QCOMPARE(f.h.dialogs.texts(), boxes);
    QCOMPARE(control<QLabel>(*f.editor, "reglabel")->text(), label);
    // Registering does not create the file anew, and the program is not ended.
    QVERIFY(!std::filesystem::exists(f.fastfileDir + "/FFINFO.TXT"));
    QCOMPARE(f.h.terminations, 0);
}

void EditorTest::helpAndAbout() {
    EditorFixture f;
    f.editor->helpbClick();
    // The help file is opened through the shell from the program folder, and a success raises no
    // box.
    QCOMPARE(f.h.shell.opened, QStringList({f.h.ctx->programFolder() + "zodor.html"}));
    QCOMPARE(f.h.dialogs.texts(), QStringList());
    // With the shell failing, the help button and the Contents item each show the same box.
    f.h.shell.succeed = false;
    control<QPushButton>(*f.editor, "SpeedButton4")->click();
    control<QAction>(*f.editor, "Contents1")->trigger();
    QCOMPARE(f.h.dialogs.texts(), QStringList({"Helpfile Missing!", "Helpfile Missing!"}));
    control<QAction>(*f.editor, "AboutFastfileEditor1")->trigger();
    QVERIFY(f.h.dialogs.texts().last().startsWith("Yowlpad Fastfile Editor, Version1.00"));
}

void EditorTest::mainWindowHandOver() {
    EditorFixture f;
    f.main->show();
    // New Fast File in the main window hides it and shows the editor.
    f.main->NewFastFile1Click();
    QVERIFY(f.editor->isVisible());
    QVERIFY(!f.main->isVisible());
    f.addWav("a.wav", wavBytes(8000, 1, 8, 10));
    // Exit hides the editor and brings the main window back.
    control<QAction>(*f.editor, "Exit1")->trigger();
    QVERIFY(!f.editor->isVisible());
    QVERIFY(f.main->isVisible());
    f.main->NewFastFile1Click();
    // Reopening keeps the same document, with its row and its change mark.
    QCOMPARE(f.editor->windowTitle(), kUntitled + "*");
    QCOMPARE(f.rowTexts(0), QStringList({"a.wav"}));
    // Showing the editor points its Open dialog at the fast-file folder.
    f.h.dialogs.clear();
    f.h.dialogs.answerCancel();
    f.editor->Open1Click();
    // The Open dialog starts in the session's fast-file folder, and Cancel leaves the row as it
    // was.
    QCOMPARE(f.h.dialogs.shown().front().options.folder, fromPath(f.main->session().fastFileFolder()));
    QCOMPARE(control<QTreeWidget>(*f.editor, "ffl")->topLevelItemCount(), 1);
    // Closing the window brings the main window back as Exit does.
    f.editor->close();
    QVERIFY(f.main->isVisible());
}

void EditorTest::changedSourceAsksToReload_data() {
    QTest::addColumn<bool>("play");
    QTest::addColumn<bool>("reload");
    // Save and Play each meet the reload question; reload says whether it is answered Yes.
    QTest::newRow("save, no") << false << false;
    QTest::newRow("save, yes") << false << true;
    QTest::newRow("play, no") << true << false;
    QTest::newRow("play, yes") << true << true;
}

void EditorTest::changedSourceAsksToReload() {
    QFETCH(bool, play);
    QFETCH(bool, reload);
    EditorFixture f;
    const QString path = f.writeFastFile("colony.ffl", colonyFile());
    f.editor->LoadIntoEditor(path);
    f.addWav("added.wav", wavBytes(8000, 1, 8, 33));

    // Meanwhile the main window imports a longer WAV over the first sound: the second one moves.
    const std::string roar = wavBytes(22050, 1, 8, 500);
    // The main window opens the same file, picks row 0 and imports over it.
    f.main->OpenFastFile(path);
    control<SoundList>(*f.main, "wavlist")->setCurrentRow(0);
    f.main->wavlistClick();
    f.h.dialogs.answerPath(fromPath(f.h.dir.write("in/roar.wav", roar)));
    f.main->importClick();
    const std::string imported = f.h.dir.read("game/fastfile/colony.ffl");
    const auto listing = rffl::readFastFile(toPath(path));
    QCOMPARE(listing.recs.size(), std::size_t(2));
    // The first record now holds roar, 500 data bytes against drip's 100, so hum sits at a later
    // offset than when the editor loaded.
    QCOMPARE(imported.substr(std::size_t(listing.recs[0].offset), roar.size()), roar);

    const QStringList before = f.rowTexts(0);
    f.h.dialogs.clear();
    // One Yes/No answer, for the reload question.
    f.h.dialogs.answerButton(reload);
    if (play) {
        f.select(1);
        f.editor->playwavbClick();
    } else {
        f.editor->savefflbClick();
    }
    // Exactly one yes/no box; no sound is played and the file is not written.
    QCOMPARE(f.h.dialogs.shown().size(), std::size_t(1));
    QCOMPARE(f.h.dialogs.shown().front().kind, QStringLiteral("yesno"));
    QCOMPARE(f.h.dialogs.shown().front().text, path + " has changed since it was loaded into the editor. Reload it?");
    QVERIFY(f.h.sound.played.empty());
    QCOMPARE(f.h.dir.read("game/fastfile/colony.ffl"), imported);
    QCOMPARE(f.editor->statusText(), QStringLiteral("Ready"));
    if (reload) {
        // The file as it is now, unmarked; saving waits for the next change.
        QCOMPARE(f.rowTexts(0), QStringList({"drip.wav", "hum.wav"}));
        // The first size is now 544: roar's 500 data bytes plus the header.
        QCOMPARE(f.rowTexts(5).front(), QString::number(roar.size()));
        QCOMPARE(f.editor->windowTitle(), kPrefix + path);
        QCOMPARE(enablingOf(f.editor), kLoadedWithRows);
        f.select(1);
        f.editor->playwavbClick();
        QCOMPARE(f.h.sound.played.size(), std::size_t(1));
        // hum is read at its new offset, so its bytes match the original hum WAV.
        QCOMPARE(std::string(f.h.sound.played[0].image.begin(), f.h.sound.played[0].image.end()),
                 wavBytes(11025, 1, 8, 60));
    } else {
        QCOMPARE(f.rowTexts(0), before);
        // No keeps the rows and the mark, and Save stays enabled.
        QCOMPARE(f.editor->windowTitle(), kPrefix + path + "*");
        QVERIFY(control<QToolButton>(*f.editor, "savefflb")->isEnabled());
    }
}

void EditorTest::failedReadBackKeepsTheDocument_data() {
    QTest::addColumn<bool>("overTheSource");
    QTest::addColumn<bool>("fromSecondSound");   // else nothing of the saved file is readable
    // Saved over the loaded file, with the fault from the second sound's data.
    QTest::newRow("save over the loaded file, second sound unreadable") << true << true;
    // Saved over the loaded file, with nothing of it readable.
    QTest::newRow("save over the loaded file, nothing readable") << true << false;
    // Saved as a new file, with the fault from the second sound's data.
    QTest::newRow("save as a new file, second sound unreadable") << false << true;
}

void EditorTest::failedReadBackKeepsTheDocument() {
    QFETCH(bool, overTheSource);
    QFETCH(bool, fromSecondSound);
    Disarm disarm;
    EditorFixture f;
    // kLongColony keeps the first sound's data clear of the second's, so a fault from the second
    // sound's position leaves the first readable.
    const QString source = f.writeFastFile("colony.ffl", rfflBytes(kLongColony));
    f.editor->LoadIntoEditor(source);
    const std::string added = wavBytes(8000, 1, 8, 33);
    f.addWav("added.wav", added);
    const QString target = overTheSource ? source : f.fastFilePath("mine.ffl");
    // The file as it will be written; reads of it fail from its second sound, or from its start.
    std::vector<FflEntry> expected = kLongColony;
    expected.push_back({"sound\\Env\\Colony\\added.wav", added});
    // rfflLayout gives both the bytes the save will produce and where each sound's data starts.
    const test::RfflLayout written = test::rfflLayout(expected);
    // Reads of the target fail from the second sound's data, or from byte 0.
    faults::failReadsFrom(toPath(target), fromSecondSound ? written.dataPos[1] : 0, true);

    // Names, paths and sizes before the save, to compare with afterwards.
    const QStringList cells[] = {f.rowTexts(0), f.rowTexts(1), f.rowTexts(5)};
    const QString pathBox = control<QLineEdit>(*f.editor, "fflpathbox")->text();
    f.h.dialogs.clear();
    if (overTheSource) {
        f.editor->savefflbClick();
    } else {
        f.h.dialogs.answerPath(target);
        f.editor->SaveAs1Click();
    }
    QCOMPARE(f.h.dialogs.shown().back().kind, QStringLiteral("ioerror"));
    // The write itself succeeds and the file holds exactly the expected bytes; only reading it
    // back fails, which brings up the I/O error box.
    QCOMPARE(f.h.dir.read(toPath(target).substr(f.h.dir.path().size() + 1)), written.bytes);

    // What the user made stays, marked, and can be saved again; the path box is the file's.
    QCOMPARE(f.rowTexts(0), cells[0]);
    QCOMPARE(f.rowTexts(1), cells[1]);
    QCOMPARE(f.rowTexts(5), cells[2]);
    // The title takes the target path yet keeps the mark, with every control on.
    QCOMPARE(f.editor->windowTitle(), kPrefix + target + "*");
    QCOMPARE(enablingOf(f.editor), kChangedWithRows);
    QCOMPARE(control<QLineEdit>(*f.editor, "fflpathbox")->text(), pathBox);
    f.h.dialogs.clear();
    f.editor->registerinavpbClick();
    // Register refuses while the document is marked.
    QCOMPARE(f.h.dialogs.texts(), QStringList({"Save Fastfile First"}));

    // Set takes the box as it stands, and with the disk well again Save writes every sound.
    faults::disarm();
    // Set with the box unchanged leaves the internal path at sound\Env\Colony.
    control<QPushButton>(*f.editor, "setbutton")->click();
    QCOMPARE(control<QLabel>(*f.editor, "fflpath")->text(), QStringLiteral("sound\\Env\\Colony"));
    f.h.dialogs.clear();
    f.editor->savefflbClick();
    QCOMPARE(f.h.dialogs.texts(), QStringList());
    // With the fault gone the save writes the same bytes and clears the mark.
    QCOMPARE(f.h.dir.read(toPath(target).substr(f.h.dir.path().size() + 1)), written.bytes);
    QCOMPARE(f.editor->windowTitle(), kPrefix + target);
    QCOMPARE(f.rowTexts(0), cells[0]);
}

void EditorTest::failedOpenKeepsTheRowsRead_data() {
    QTest::addColumn<bool>("fromSecondSound");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("pathBox");
    QTest::addColumn<bool>("marked");
    QTest::newRow("second sound unreadable") << true << QStringList{"drip.wav"} << "Colony" << true;
    // As for a file that is no fast file: its name in the title, no rows, nothing to save.
    QTest::newRow("nothing readable") << false << QStringList{} << "MyLevel" << false;
}

void EditorTest::failedOpenKeepsTheRowsRead() {
    QFETCH(bool, fromSecondSound);
    QFETCH(QStringList, rows);
    QFETCH(QString, pathBox);
    QFETCH(bool, marked);
    Disarm disarm;
    EditorFixture f;
    const test::RfflLayout layout = test::rfflLayout(kLongColony);
    const QString path = f.writeFastFile("colony.ffl", layout.bytes);
    // Reads of the file fail from the second sound's data, or from byte 0.
    faults::failReadsFrom(toPath(path), fromSecondSound ? layout.dataPos[1] : 0);
    f.h.dialogs.answerPath(path);
    f.editor->Open1Click();
    QCOMPARE(f.h.dialogs.shown().back().kind, QStringLiteral("ioerror"));
    QCOMPARE(f.rowTexts(0), rows);
    QCOMPARE(control<QLineEdit>(*f.editor, "fflpathbox")->text(), pathBox);
    // A partial read keeps drip.wav with Colony in the box and marks the document; nothing read
    // leaves MyLevel and no mark.
    QCOMPARE(f.editor->windowTitle(), kPrefix + path + (marked ? "*" : ""));
    QCOMPARE(control<QToolButton>(*f.editor, "savefflb")->isEnabled(), marked);
    // Either way the main window shows no fast file.
    QCOMPARE(control<Caption>(*f.main, "fflname")->text(), QStringLiteral("No FFL Opened"));
    if (!marked) return;

    // Saving the part that was read asks for a name rather than cutting the file down to it.
    faults::disarm();
    const QByteArray before = QByteArray::fromStdString(layout.bytes);
    f.h.dialogs.clear();
    f.h.dialogs.answerCancel();
    // Save on a partly read document opens Save As instead of writing over the source, and Cancel
    // leaves the file byte for byte as before.
    f.editor->savefflbClick();
    QCOMPARE(f.h.dialogs.kinds(), QStringList({"save"}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void EditorTest::toldOfAWriteToItsFile_data() {
    QTest::addColumn<QString>("writer");
    QTest::addColumn<bool>("concerns");
    // The main window imports over the editor's file.
    QTest::newRow("import in the main window") << "import" << true;
    // The patch manager restores the editor's file from colony.bak.
    QTest::newRow("restore of its backup") << "restore" << true;
    // The patch manager restores other.ffl, leaving the editor's file alone.
    QTest::newRow("restore of another fast file") << "restore other" << false;
}

void EditorTest::toldOfAWriteToItsFile() {
    QFETCH(QString, writer);
    QFETCH(bool, concerns);
    namespace fs = std::filesystem;
    EditorFixture f;
    const QString path = f.writeFastFile("colony.ffl", colonyFile());
    f.editor->LoadIntoEditor(path);
    // The modification time at load, put back after the write below.
    const auto loadedTime = fs::last_write_time(toPath(path));
    f.addWav("added.wav", wavBytes(8000, 1, 8, 33));

    // The file's first sound gets other samples under the same header: its size and sound
    // records stay, so nothing on disk tells the editor; only the writer's word does.
    const std::string drip = wavBytes(22050, 2, 16, 100), hum = wavBytes(11025, 1, 8, 60);
    const std::string newDrip = sameHeaderOtherSamples(drip);
    // The file as it would look with newDrip in drip's place: same size and same records.
    const std::string rewritten = rfflBytes({{"sound\\Env\\Colony\\drip.wav", newDrip}, {"sound\\Env\\Colony\\hum.wav", hum}});
    if (writer == "import") {
        f.main->OpenFastFile(path);
        control<SoundList>(*f.main, "wavlist")->setCurrentRow(0);
        f.main->wavlistClick();
        f.h.dialogs.answerPath(fromPath(f.h.dir.write("in/drip.wav", newDrip)));
        f.main->importClick();
    } else {
        // restore writes colony.bak and restores it over colony.ffl; restore other restores
        // other.bak, so colony.ffl keeps its bytes.
        const std::string name = writer == "restore" ? "colony" : "other";
        f.h.dir.write("game/fastfile/" + name + ".bak", rewritten);
        // The patch manager window restores the backup selected in its list through restClick.
        Tpatchmgr* restore = f.app->window<Tpatchmgr>();
        restore->show();
        QListWidget* const baklistdir = control<QListWidget>(*restore, "baklistdir");
        const QList<QListWidgetItem*> found = baklistdir->findItems(QString::fromStdString(name + ".bak"), Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        baklistdir->setCurrentItem(found.front());
        restore->restClick();
        QCOMPARE(f.h.dialogs.texts().last(), QString::fromStdString(name + ".ffl Restored!"));
        restore->hide();
    }
    // Setting the old time back leaves the file's identity as it was at load, which the check
    // below confirms.
    fs::last_write_time(toPath(path), loadedTime);
    const std::string onDisk = f.h.dir.read("game/fastfile/colony.ffl");
    QCOMPARE(onDisk, concerns ? rewritten : colonyFile());
    // With the identity unchanged, only the session's notice of the write can tell the editor the
    // file changed.
    QVERIFY(files::identityOf(toPath(path)) == *f.editor->document().sourceIdentity);

    f.h.dialogs.clear();
    // Another file was written: Save goes through without a dialog and the three rows remain.
    if (!concerns) {
        f.editor->savefflbClick();
        QCOMPARE(f.h.dialogs.texts(), QStringList());
        QCOMPARE(f.editor->windowTitle(), kPrefix + path);
        QCOMPARE(f.rowTexts(0), QStringList({"drip.wav", "hum.wav", "added.wav"}));
        return;
    }
    // Save and Play refuse with the question; No keeps the document as the user made it.
    const QString question = path + " has changed since it was loaded into the editor. Reload it?";
    // Two No answers, one for Save and one for Play.
    f.h.dialogs.answerButton(false);
    f.editor->savefflbClick();
    f.select(0);
    f.h.dialogs.answerButton(false);
    f.editor->playwavbClick();
    QCOMPARE(f.h.dialogs.texts(), QStringList({question, question}));
    QCOMPARE(f.h.dialogs.kinds(), QStringList({"yesno", "yesno"}));
    QVERIFY(f.h.sound.played.empty());
    // Neither action wrote; the file holds what the writer left.
    QCOMPARE(f.h.dir.read("game/fastfile/colony.ffl"), onDisk);
    QCOMPARE(f.editor->windowTitle(), kPrefix + path + "*");
    QCOMPARE(f.rowTexts(0), QStringList({"drip.wav", "hum.wav", "added.wav"}));

    // Yes loads the file as it is now; from then on its rows are good again.
    f.h.dialogs.clear();
    f.h.dialogs.answerButton(true);
    // Yes to the question that Play raises reloads the file, and that Play plays nothing.
    f.editor->playwavbClick();
    QCOMPARE(f.h.dialogs.texts(), QStringList({question}));
    QCOMPARE(f.editor->windowTitle(), kPrefix + path);
    f.select(0);
    f.editor->playwavbClick();
    QCOMPARE(f.h.sound.played.size(), std::size_t(1));
    // The reloaded drip plays as newDrip.
    QCOMPARE(std::string(f.h.sound.played[0].image.begin(), f.h.sound.played[0].image.end()), newDrip);
    // Adding again and saving asks nothing, and the first record keeps newDrip.
    f.addWav("added.wav", wavBytes(8000, 1, 8, 33));
    f.h.dialogs.clear();
    f.editor->savefflbClick();
    QCOMPARE(f.h.dialogs.texts(), QStringList());
    const auto listing = rffl::readFastFile(toPath(path));
    QCOMPARE(listing.recs.size(), std::size_t(3));
    QCOMPARE(f.h.dir.read("game/fastfile/colony.ffl").substr(std::size_t(listing.recs[0].offset), newDrip.size()), newDrip);
}

void EditorTest::saveTellsTheSession() {
    EditorFixture f;
    // Records every path the session is told was written from here on.
    WriteRecorder recorder(f.h.ctx->session());
    const QString path = f.writeFastFile("colony.ffl", colonyFile());
    f.editor->LoadIntoEditor(path);
    QCOMPARE(recorder.written, QStringList());   // loading writes nothing

    // Saved over the file its rows come from, twice: the editor's own write never makes it
    // refuse its next save.
    for (const char* wav : {"a.wav", "b.wav"}) {
        f.addWav(wav, wavBytes(8000, 1, 8, 20));
        f.h.dialogs.clear();
        f.editor->savefflbClick();
        QCOMPARE(f.h.dialogs.texts(), QStringList());
        QCOMPARE(f.editor->windowTitle(), kPrefix + path);
    }
    QCOMPARE(f.rowTexts(0), QStringList({"drip.wav", "hum.wav", "a.wav", "b.wav"}));
    // Each of the two saves reported the path once.
    QCOMPARE(recorder.written, QStringList({path, path}));

    // Save As names the new file; a save refused before writing names none.
    f.addWav("c.wav", wavBytes(8000, 1, 8, 20));
    f.h.dialogs.answerPath(f.fastFilePath("mine.ffl"));
    f.editor->SaveAs1Click();
    QCOMPARE(recorder.written, QStringList({path, path, f.fastFilePath("mine.ffl")}));
    // NewDocument starts an untitled document, so Save opens Save As, and its Cancel writes
    // nothing and reports nothing.
    f.editor->NewDocument();
    f.addWav("d.wav", wavBytes(8000, 1, 8, 20));
    f.h.dialogs.answerCancel();
    f.editor->savefflbClick();
    QCOMPARE(recorder.written.size(), 3);
}

// QTEST_MAIN creates the application object and runs EditorTest's private slots in the order they
// are declared.
QTEST_MAIN(EditorTest)
#include "editor_test.moc"
