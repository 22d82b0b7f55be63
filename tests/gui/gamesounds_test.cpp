// View > Game Sounds on a generated game: the table against a walk of the game's files by the
// game's own rules, the search box, playing, extracting, Show in Fast File, and Replace
// Everywhere written through the window and taken off again as the pack it is.

#include "mods/installed.hpp"
#include "mods/library.hpp"
#include "mods/transaction.hpp"
#include "platform/files.hpp"
#include "tests/gui/support/controls.hpp"
#include "tests/gui/support/mainwindow.hpp"
#include "sound/gameready.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/gamegen.hpp"
#include "tests/support/gamerules.hpp"
#include "tests/support/modpacks.hpp"
#include "tests/support/readfile.hpp"
#include "tests/support/scopedenv.hpp"
#include "tests/support/snapshot.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/gamesoundsform.hpp"

#include <QAction>
#include <QCheckBox>
#include <QProgressDialog>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <functional>
#include <map>
#include <optional>

using namespace yp;
using namespace yp::test;

namespace {

struct GameWindow {
    MainWindowFixture f;
    GameShape shape{};
    // Members initialise in declaration order, so `f` and its temp dir already exist when this
    // path is built from it. `f` must stay declared above `data`. XDG_DATA_HOME points into the
    // temp dir for the fixture's whole life, so anything written under the data home lands there.
    ScopedEnv data{"XDG_DATA_HOME", f.h.dir.path() + "/data"};
    // The sounds as first walked, before any test changes them. Later walks are compared with it
    // position by position (index k), which assumes a walk gives the same order and length each
    // time.
    std::vector<WalkedSound> vanilla;
    TGameSounds* window = nullptr;

    // `whileOpening` runs at the first turn of the event loop once the window is asked for.
    explicit GameWindow(const std::function<void()>& whileOpening = {}) {
        // The game is written, then walked, before the window is asked for, so the window indexes
        // the very files that `vanilla` describes. `vanilla` is the expected table that every test
        // compares against.
        writeGeneratedGame(f.gameDir, shape);
        vanilla = walkGeneratedGame(f.fastfileDir, shape);
        // The timer is queued before the action is triggered, so it is already pending when
        // opening the window first turns the event loop. indexingHasProgressWithCancel relies on
        // this to reach the progress dialog while indexing runs.
        if (whileOpening) QTimer::singleShot(0, f.main, whileOpening);
        control<QAction>(*f.main, "GameSounds1")->trigger();
        // Every top-level widget is scanned and the last TGameSounds found is kept. `window` stays
        // null if none appears, which the first test checks.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<TGameSounds*>(w)) window = found;
    }
    QTableView* table() const { return control<QTableView>(*window, "table"); }
    // Selects the row showing sound `index` of `fastFile`; false when no row shows it.
    bool selectSound(const std::string& fastFile, std::size_t index) const {
        // Rows are matched on both the fast file and the name column. A plain linear scan is used,
        // so the search works whatever sort or filter the view has.
        QAbstractItemModel* m = table()->model();
        for (int row = 0; row < m->rowCount(); ++row)
            if (m->index(row, GameSoundsModel::kFastFile).data().toString() == QString::fromStdString(fastFile) &&
                m->index(row, GameSoundsModel::kName).data().toString() ==
                    QString::fromStdString(soundAt(fastFile, index).name)) {
                table()->selectRow(row);
                // A matching row is not enough: selecting it must also make the window's current
                // sound the one with this index. Otherwise the result is false even though the row
                // was found.
                return window->current() && window->current()->index == index;
            }
        return false;
    }
    // Looks the sound up by (fast file, index) in the first walk. A pair not in the walk throws,
    // so a wrong argument fails the test loudly instead of comparing with the wrong sound.
    const WalkedSound& soundAt(const std::string& fastFile, std::size_t index) const {
        for (const WalkedSound& s : vanilla)
            if (s.fastFile == fastFile && s.index == index) return s;
        throw std::logic_error("no such sound");
    }
    // The bytes of a level file's sound, read by the game's rules.
    std::string bytesOf(const std::string& fastFile, std::size_t index) const {
        // Reads the file as it is on disk now, not the first walk, so after a replace it returns
        // the new bytes. `at` throws when the index is past the file's table.
        return readByTable(readFile(f.fastfileDir + "/" + fastFile))->at(index).data;
    }
};

} // namespace

class GameSoundsTest : public QObject {
    Q_OBJECT
private slots:
    void tableAgreesWithTheGameAndTheSearchNarrowsIt();
    void playsExtractsAndShowsInTheFastFile();
    void replaceEverywhereWritesEveryCopyAndComesOff();
    void replaceEverywherePreparesAsTicked();
    void replaceEverywhereCancelledWritesNothing();
    void replaceEverywhereConvertsASoundTheGameWouldNotPlay();
    void indexingHasProgressWithCancel();
};

void GameSoundsTest::tableAgreesWithTheGameAndTheSearchNarrowsIt() {
    GameWindow g;
    QVERIFY(g.window);
    QVERIFY(g.window->isVisible());
    QCOMPARE(g.window->windowTitle(), QStringLiteral("Game Sounds"));
    QCOMPARE(control<QAction>(*g.f.main, "GameSounds1")->text(), QString::fromUtf8("&Game Sounds\u2026"));
    QAbstractItemModel* m = g.table()->model();
    QStringList headers;
    for (int c = 0; c < m->columnCount(); ++c) headers << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, QStringList({"Fast File", "Name", "Path", "Length", "Format", "Game-Ready", "Copies"}));

    // Counts each content hash across all files. A sound's expected Copies value is the number of
    // rows, in any file, whose bytes have the same hash.
    std::map<std::string, int> copies;
    for (const WalkedSound& s : g.vanilla) ++copies[s.sha];
    // The model's unsorted rows are expected in exactly the walk's order, so row n is compared
    // with vanilla[n].
    QCOMPARE(m->rowCount(), int(g.vanilla.size()));
    for (int row = 0; row < m->rowCount(); ++row) {
        const WalkedSound& s = g.vanilla[std::size_t(row)];
        QCOMPARE(m->index(row, GameSoundsModel::kFastFile).data().toString(), QString::fromStdString(s.fastFile));
        QCOMPARE(m->index(row, GameSoundsModel::kName).data().toString(), QString::fromStdString(s.name));
        QCOMPARE(m->index(row, GameSoundsModel::kPath).data().toString(), QString::fromStdString(s.path));
        QCOMPARE(m->index(row, GameSoundsModel::kCopies).data().toInt(), copies[s.sha]);
    }

    // The search: any part of "path\name", in any case.
    auto* search = control<QLineEdit>(*g.window, "search");
    // "SHARED00" tests case folding, "level02\l02s01" tests the backslash join of path and name,
    // and the last pattern matches nothing. The expected count is worked out with the same join,
    // using the bare name when the path is empty.
    for (const QString pattern : {"SHARED00", "level02\\l02s01", "c01", "no such sound"}) {
        search->setText(pattern);
        int expected = 0;
        for (const WalkedSound& s : g.vanilla)
            if (QString::fromStdString(s.path.empty() ? s.name : s.path + "\\" + s.name).contains(pattern, Qt::CaseInsensitive))
                ++expected;
        QCOMPARE(m->rowCount(), expected);
        for (int row = 0; row < m->rowCount(); ++row)
            QVERIFY(m->index(row, GameSoundsModel::kName).data(Qt::ToolTipRole).toString().contains(pattern, Qt::CaseInsensitive));
    }
    // The loop ends on "no such sound", so no rows are shown out of the generated game's 240. With
    // no row selected, Replace Everywhere stays disabled.
    QVERIFY(control<QLabel>(*g.window, "summary")->text().startsWith("Showing 0 of 240 sounds"));
    QVERIFY(!control<QPushButton>(*g.window, "replacebutton")->isEnabled());
    search->clear();
    QCOMPARE(m->rowCount(), 240);


    // Sorting by copies puts the most copied first.
    g.table()->sortByColumn(GameSoundsModel::kCopies, Qt::DescendingOrder);
    // After a descending sort on Copies, row 0 must carry the largest count in the `copies` map.
    QCOMPARE(m->index(0, GameSoundsModel::kCopies).data().toInt(),
             std::max_element(copies.begin(), copies.end(), [](auto& a, auto& b) { return a.second < b.second; })->second);
}

void GameSoundsTest::playsExtractsAndShowsInTheFastFile() {
    GameWindow g;
    QVERIFY(g.selectSound("L03.FFL", 7));
    const std::string bytes = g.bytesOf("L03.FFL", 7);

    // The window must be exposed so that visualRect gives real geometry for the synthetic mouse
    // events. scrollTo then keeps the row's rectangle inside the viewport.
    QVERIFY(QTest::qWaitForWindowExposed(g.window));
    const QModelIndex at = g.table()->currentIndex();
    g.table()->scrollTo(at);
    // The played list is emptied so that the counts below cover only the double click and the
    // Return key.
    g.f.h.sound.played.clear();
    // The press of a double click comes first, as from a real mouse.
    QTest::mousePress(g.table()->viewport(), Qt::LeftButton, {}, g.table()->visualRect(at).center());
    // The press followed by a double click must play exactly once. The played image must equal the
    // stored bytes as the game's rules read them, unchanged.
    QTest::mouseDClick(g.table()->viewport(), Qt::LeftButton, {}, g.table()->visualRect(at).center());
    QCOMPARE(g.f.h.sound.played.size(), std::size_t(1));
    QCOMPARE(std::string(g.f.h.sound.played[0].image.begin(), g.f.h.sound.played[0].image.end()), bytes);
    // Enter on the selected row plays it too.
    g.table()->setFocus();
    // Return on the focused table plays the current row a second time, with the same bytes.
    QTest::keyClick(g.table(), Qt::Key_Return);
    QCOMPARE(g.f.h.sound.played.size(), std::size_t(2));
    QCOMPARE(std::string(g.f.h.sound.played[1].image.begin(), g.f.h.sound.played[1].image.end()), bytes);

    const QString target = fromPath(g.f.h.dir.path() + "/out.wav");
    // The next file dialog is answered with this path, so Extract writes the sound there. The
    // written file must equal the stored bytes.
    g.f.h.dialogs.answerPath(target);
    control<QPushButton>(*g.window, "extractbutton")->click();
    QCOMPARE(readFile(toPath(target)), bytes);

    control<QPushButton>(*g.window, "showbutton")->click();
    // Show in Fast File opens the level file in the main window's session with sound 7 selected.
    // No queued dialog answer may be left over.
    QCOMPARE(g.f.h.ctx->session().openPath(), g.f.fastfileDir + "/L03.FFL");
    QCOMPARE(g.f.h.ctx->session().selected(), std::optional<std::size_t>(7));
    QVERIFY(g.f.h.dialogs.unanswered().isEmpty());
}

// The preparation ticked under Replace Everywhere's list holds for every copy: a sound with a
// tenth of a second of silence before it goes in without it, everywhere.
void GameSoundsTest::replaceEverywherePreparesAsTicked() {
    GameWindow g;
    std::map<std::string, int> count;
    for (const WalkedSound& s : g.vanilla) ++count[s.sha];
    // max_element returns the first element with the largest copy count, so among tied sounds the
    // earliest in the walk is taken.
    const WalkedSound& shared = *std::max_element(g.vanilla.begin(), g.vanilla.end(), [&](auto& a, auto& b) {
        return count[a.sha] < count[b.sha];
    });
    QVERIFY(g.selectSound(shared.fastFile, shared.index));
    // The noise WAV is 5,044 bytes: a 44-byte header and 5,000 bytes of samples (see the "5,044"
    // expected in the next test). substr(44) keeps only the samples.
    const std::string noise = noiseSound(5000, 78);
    // 4,410 zero bytes at 16-bit mono is 2,205 samples, which at 22,050 Hz is a tenth of a second
    // of silence before the noise.
    const std::string padded = wavWithSamples({22050, 1, 16}, std::string(4410, '\0') + noise.substr(44));
    g.f.h.dialogs.answerPath(fromPath(g.f.h.dir.write("padded.wav", padded)));
    bool listed = false;
    // Queued before the click: the click opens the list as a modal dialog whose event loop runs
    // this callback. If the dialog is not found or not shown, `listed` stays false and the test
    // fails.
    QTimer::singleShot(0, g.window, [&] {
        auto* d = g.window->findChild<TReplaceEverywhere*>("replaceeverywhere");
        if (!d || !d->isVisible()) return;
        listed = true;
        control<QCheckBox>(*d, "trimbox")->setChecked(true);
        control<QDialogButtonBox>(*d, "buttons")->button(QDialogButtonBox::Ok)->click();
    });
    control<QPushButton>(*g.window, "replacebutton")->click();
    QVERIFY(listed);
    const std::vector<WalkedSound> now = walkGeneratedGame(g.f.fastfileDir, g.shape);
    QCOMPARE(now.size(), g.vanilla.size());
    // The silence is gone from a level's copy: what is left is the noise, at most a few samples
    // of it cut; every other copy holds the same bytes, every other sound is as it was.
    std::string trimmedSha;
    // Takes the first replaced copy outside COMMON.FFL, since bytesOf is for level files. Its size
    // must lie between 16 bytes under the noise and the noise's full size, so the silence is gone
    // and at most a few samples were cut.
    for (std::size_t k = 0; k < now.size() && trimmedSha.empty(); ++k)
        if (g.vanilla[k].sha == shared.sha && now[k].fastFile != "COMMON.FFL") {
            const std::string in = g.bytesOf(now[k].fastFile, now[k].index);
            QVERIFY2(in.size() <= noise.size() && in.size() + 16 >= noise.size(), qPrintable(QString::number(in.size())));
            trimmedSha = sha256Hex(in);
        }
    QVERIFY(!trimmedSha.empty());
    int trimmed = 0;
    // Each former copy must now hold the trimmed bytes and every other sound its old bytes.
    // `trimmed` counts the copies, which must match the original copy count.
    for (std::size_t k = 0; k < now.size(); ++k) {
        const bool copy = g.vanilla[k].sha == shared.sha;
        QCOMPARE(now[k].sha, copy ? trimmedSha : g.vanilla[k].sha);
        trimmed += copy;
    }
    QCOMPARE(trimmed, count[shared.sha]);
    // One report a copy, each prepared on its way to its place.
    QCOMPARE(g.f.logLinesStarting("Prepared ").size(), qsizetype(trimmed));
}

void GameSoundsTest::replaceEverywhereWritesEveryCopyAndComesOff() {
    GameWindow g;
    // A snapshot of the whole fast file folder before any change. Removing the pack must bring the
    // folder back to exactly this.
    const std::map<std::string, std::string> before = snapshotTree(g.f.fastfileDir);
    // The sound with the most copies (COMMON.FFL's and several levels').
    std::map<std::string, int> count;
    for (const WalkedSound& s : g.vanilla) ++count[s.sha];
    const WalkedSound& shared = *std::max_element(g.vanilla.begin(), g.vanilla.end(), [&](auto& a, auto& b) {
        return count[a.sha] < count[b.sha];
    });
    std::vector<std::pair<std::string, std::size_t>> copies;
    for (const WalkedSound& s : g.vanilla)
        if (s.sha == shared.sha) copies.push_back({s.fastFile, s.index});
    // A sound with at least three copies is needed, so that one replace is seen to reach several
    // files.
    QVERIFY(copies.size() >= 3);
    QVERIFY(g.selectSound(shared.fastFile, shared.index));
    // The main window has one of the level files open: it lists it again once it is written.
    const auto& [openFile, openIndex] = copies.back();
    g.f.main->OpenFastFile(fromPath(g.f.fastfileDir + "/" + openFile));
    QCOMPARE(g.f.h.ctx->session().listing().wavrec.at(openIndex).length, std::int32_t(g.bytesOf(openFile, openIndex).size()));

    // 5,000 sample bytes make a 5,044-byte file, which the change list shows, grouped, as "5,044"
    // in column 4.
    const std::string wav = noiseSound(5000, 77);
    g.f.h.dialogs.answerPath(fromPath(g.f.h.dir.write("mine.wav", wav)));
    bool listed = false;
    QTimer::singleShot(0, g.window, [&] {
        auto* d = g.window->findChild<TReplaceEverywhere*>("replaceeverywhere");
        if (!d || !d->isVisible()) return;
        listed = true;
        auto* list = control<QTreeWidget>(*d, "changelist");
        // The list has one row per copy; each shows the shared sound's name in column 2 and the
        // new size in column 4. The title must not contain an '&' shortcut marker.
        QCOMPARE(list->topLevelItemCount(), int(copies.size()));
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QCOMPARE(list->topLevelItem(i)->text(2), QString::fromStdString(shared.name));
            QCOMPARE(list->topLevelItem(i)->text(4), QStringLiteral("5,044"));
        }
        QVERIFY(d->windowTitle().indexOf('&') < 0);
        control<QDialogButtonBox>(*d, "buttons")->button(QDialogButtonBox::Ok)->click();
    });
    control<QPushButton>(*g.window, "replacebutton")->click();
    QVERIFY(listed);
    // The last message must name the number of copies and the sound. On failure, every message
    // shown is printed.
    QVERIFY2(g.f.h.dialogs.texts().last().startsWith(QStringLiteral("Replaced %1 copies of %2 in").arg(copies.size()).arg(QString::fromStdString(shared.name))),
             qPrintable(g.f.h.dialogs.texts().join("\n")));

    // Every copy holds the new sound, every other sound is as it was, and the game reads every file.
    const std::vector<WalkedSound> now = walkGeneratedGame(g.f.fastfileDir, g.shape);
    QCOMPARE(now.size(), g.vanilla.size());
    for (std::size_t k = 0; k < now.size(); ++k) {
        const bool copy = g.vanilla[k].sha == shared.sha;
        // Copies are found by the old hash, position by position. Each must now hash to the new
        // WAV; every other sound keeps its old hash.
        QCOMPARE(now[k].sha, copy ? sha256Hex(wav) : g.vanilla[k].sha);
    }
    QCOMPARE(g.f.h.ctx->session().openPath(), g.f.fastfileDir + "/" + openFile);
    QCOMPARE(g.f.h.ctx->session().listing().wavrec.at(openIndex).length, std::int32_t(wav.size()));
    // The table shows the new copies together.
    QAbstractItemModel* m = g.table()->model();
    // Rows are matched by name only. Each must show the full copy count, now that the copies share
    // the new bytes.
    for (int row = 0; row < m->rowCount(); ++row)
        if (m->index(row, GameSoundsModel::kName).data().toString() == QString::fromStdString(shared.name))
            QCOMPARE(m->index(row, GameSoundsModel::kCopies).data().toInt(), int(copies.size()));

    // It is a pack like any other: taking it off puts every copy back, byte for byte.
    mods::Library library;
    // A fresh Library sees exactly one installed pack for this game, holding one sound entry per
    // copy. Planning its removal and carrying it out must restore the snapshot byte for byte.
    const std::vector<mods::InstalledPack> packs = mods::installedPacks(library.db(), *library.game(g.f.fastfileDir, false));
    QCOMPARE(packs.size(), std::size_t(1));
    QCOMPARE(packs[0].sounds.size(), copies.size());
    const mods::Plan off = mods::planRemove(library, g.f.fastfileDir, packs[0].name);
    mods::carryOut(library, off.op);
    QCOMPARE(snapshotTree(g.f.fastfileDir), before);
}

void GameSoundsTest::replaceEverywhereCancelledWritesNothing() {
    GameWindow g;
    const std::map<std::string, std::string> before = snapshotTree(g.f.fastfileDir);
    // One sound of COMMON.FFL is selected, and the file dialog is answered with an 800-sample
    // noise file.
    QVERIFY(g.selectSound("COMMON.FFL", 2));
    g.f.h.dialogs.answerPath(fromPath(g.f.h.dir.write("mine.wav", noiseSound(800, 3))));
    bool listed = false;
    QTimer::singleShot(0, g.window, [&] {
        auto* d = g.window->findChild<TReplaceEverywhere*>("replaceeverywhere");
        if (!d || !d->isVisible()) return;
        listed = true;
        // Rejecting the list is the same as Cancel.
        d->reject();
    });
    control<QPushButton>(*g.window, "replacebutton")->click();
    // If the list never showed, every message that came up instead is printed.
    QVERIFY2(listed, qPrintable(g.f.h.dialogs.texts().join("\n")));
    QCOMPARE(snapshotTree(g.f.fastfileDir), before);
    mods::Library library;
    const auto game = library.game(g.f.fastfileDir, false);
    // The game may have no library entry at all after a cancel. Either no entry or an entry with
    // no packs passes.
    QVERIFY(!game || mods::installedPacks(library.db(), *game).empty());
}

void GameSoundsTest::replaceEverywhereConvertsASoundTheGameWouldNotPlay() {
    GameWindow g;
    const WalkedSound& shared = g.soundAt("COMMON.FFL", 0);
    std::vector<std::pair<std::string, std::size_t>> copies;
    for (const WalkedSound& s : g.vanilla)
        if (s.sha == shared.sha) copies.push_back({s.fastFile, s.index});
    QVERIFY(copies.size() >= 2);
    QVERIFY(g.selectSound("COMMON.FFL", 0));
    // 24-bit samples: the game would not play them.
    std::string samples(3000, '\0');
    // 3,000 bytes at 24 bits mono make 1,000 samples. The byte values come from k*7 wrapped into a
    // char.
    for (std::size_t k = 0; k < samples.size(); ++k) samples[k] = char(k * 7);
    const std::string wide = wavWithSamples({.rate = 22050, .channels = 1, .bits = 24}, samples);
    // checkBytes must reject the input first, so that the test really exercises conversion.
    QVERIFY(!gameready::checkBytes(wide).ready());
    g.f.h.dialogs.answerPath(fromPath(g.f.h.dir.write("wide.wav", wide)));
    bool listed = false, refused = false;
    QTimer::singleShot(0, g.window, [&] {
        auto* d = g.window->findChild<TReplaceEverywhere*>("replaceeverywhere");
        if (!d || !d->isVisible()) return;
        listed = true;
        auto* box = control<QCheckBox>(*d, "convertbox");
        // For input the game would not play, the convert box is shown and already ticked.
        QVERIFY(box->isVisible() && box->isChecked());
        QPushButton* ok = control<QDialogButtonBox>(*d, "buttons")->button(QDialogButtonBox::Ok);
        // Cleared, OK is refused and the list stays.
        box->setChecked(false);
        // With convert cleared, OK must leave the list open and raise an error dialog. `refused`
        // records both.
        ok->click();
        refused = d->isVisible() && g.f.h.dialogs.kinds().contains("error");
        // Ticked again, OK goes through and the copies are written.
        box->setChecked(true);
        ok->click();
    });
    control<QPushButton>(*g.window, "replacebutton")->click();
    QVERIFY(listed);
    QVERIFY(refused);
    // Every copy holds one sound, converted into one the game plays.
    const std::vector<WalkedSound> now = walkGeneratedGame(g.f.fastfileDir, g.shape);
    std::string converted;
    for (std::size_t k = 0; k < now.size(); ++k) {
        // Sounds that were not copies must keep their old hash.
        if (g.vanilla[k].sha != shared.sha) {
            QCOMPARE(now[k].sha, g.vanilla[k].sha);
            continue;
        }
        // Each copy must have changed, and all copies must share one converted hash. Level-file
        // copies must also pass checkBytes.
        QVERIFY(now[k].sha != shared.sha);
        if (converted.empty()) converted = now[k].sha;
        QCOMPARE(now[k].sha, converted);
        if (now[k].fastFile != "COMMON.FFL") QVERIFY(gameready::checkBytes(g.bytesOf(now[k].fastFile, now[k].index)).ready());
    }
}

void GameSoundsTest::indexingHasProgressWithCancel() {
    QString label;
    // Runs while the window is opening: it finds the progress dialog named "indexprogress", keeps
    // its label and cancels it.
    GameWindow g([&label] {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->objectName() == "indexprogress") {
                label = p->labelText();
                p->cancel();
            }
    });
    QCOMPARE(label, QStringLiteral("Reading the sounds of the game's fast files..."));
    // Cancelling leaves fewer than the 240 rows, and the summary says indexing stopped.
    QVERIFY(g.table()->model()->rowCount() < 240);
    QVERIFY2(control<QLabel>(*g.window, "summary")->text().contains("indexing stopped, Refresh reads the rest"),
             qPrintable(control<QLabel>(*g.window, "summary")->text()));
    // Refresh reads the rest, bringing back all 240 rows and clearing the "stopped" note.
    control<QPushButton>(*g.window, "refreshbutton")->click();
    QCOMPARE(g.table()->model()->rowCount(), 240);
    QVERIFY(!control<QLabel>(*g.window, "summary")->text().contains("stopped"));
}

QTEST_MAIN(GameSoundsTest)
#include "gamesounds_test.moc"
