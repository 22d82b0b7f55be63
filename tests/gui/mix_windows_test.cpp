// Sounds that sit in the game's mix, in the windows: the preparation choices beside the import's
// file dialog, under Apply Sound Pack's change list and beside Convert Audio's save dialog (what
// is written held against another meter, ffmpeg's; the choices outliving the run), and A/B —
// the original against the replacement — from Wav Properties and the change list.

#include "platform/files.hpp"
#include "tests/gui/support/controls.hpp"
#include "tests/gui/support/mainwindow.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/gamerules.hpp"
#include "tests/support/othermeter.hpp"
#include "tests/support/readfile.hpp"
#include "tests/support/tone.hpp"
#include "tests/support/wavgen.hpp"
#include "ui/mainwindow/imagebutton.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/text.hpp"
#include "ui/editor/newfflform.hpp"
#include "ui/sound/abcompare.hpp"
#include "ui/sound/applypackform.hpp"
#include "ui/sound/propform.hpp"
#include "ui/sound/preparechoices.hpp"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QApplication>
#include <QtTest>
#include <functional>

using namespace yp;
using namespace yp::test;

namespace {

// A fast file whose second sound is a second of pink noise at a level the game's sounds have.
struct Noisy {
    MainWindowFixture f;
    std::vector<FflEntry> entries;
    std::string disk;
    std::string quiet;   // what the modder brings: the same kind of noise, far quieter
    double originalLufs = 0;

    Noisy() {
        const std::string loud = soxMade(f.h.dir, "loud.wav", {"-r", "22050", "-c", "1", "-b", "16", "synth", "1", "pinknoise", "vol", "0.2"});
        quiet = soxMade(f.h.dir, "quiet.wav", {"-r", "22050", "-c", "1", "-b", "16", "synth", "1.5", "pinknoise", "vol", "0.02"});
        originalLufs = otherMeter(loud).lufs;
        entries = snd12Entries();
        entries[1].data = readFile(loud);
        disk = toPath(f.writeFastFile("Snd12.ffl", rfflLayout(entries).bytes));
        f.main->OpenFastFile(fromPath(disk));
    }
    // The loudness, on the other meter, of sound `index` of the fast file as the game reads it.
    double loudnessOnDisk(std::size_t index) const {
        const auto sounds = readByTable(readFile(disk));
        if (!sounds || sounds->size() <= index) throw std::runtime_error("the game cannot read the fast file");
        return otherMeter(f.h.dir.write("back.wav", (*sounds)[index].data)).lufs;
    }
};

// Ticks the boxes named in the choices shown with the next file dialog.
void tickWithNextDialog(ScriptedDialogs& dialogs, const QStringList& boxes, bool* seenTicked = nullptr) {
    dialogs.onShow = [boxes, seenTicked](const ScriptedDialogs::Shown& shown) {
        if (!shown.options.extra) return;
        if (seenTicked) *seenTicked = control<QCheckBox>(*shown.options.extra, "matchbox")->isChecked();
        for (const QString& box : boxes) control<QCheckBox>(*shown.options.extra, box.toLatin1().constData())->setChecked(true);
    };
}

} // namespace

class MixWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void importMatchedToTheOriginalAndRemembered();
    void importWithNothingTickedGoesInByteForByte();
    void applyPackMatchesEachSound();
    void convertAudioMatchesTheSelectedSound();
    void editorAddCleansUpWhatIsTicked();
    void abSwitchesAtTheSameMoment();
    void wavPropertiesComparesWithTheBackup();
    void changeListComparesWithThePackPrepared();
};

void MixWindowsTest::init() {
    if (!haveLoudnessTools()) QSKIP("sox, ffmpeg and espeak-ng are needed");
}

void MixWindowsTest::importMatchedToTheOriginalAndRemembered() {
    Noisy n;
    select(n.f.main, 1);
    tickWithNextDialog(n.f.h.dialogs, {"matchbox", "trimbox"});
    n.f.h.dialogs.answerPath(fromPath(n.quiet));
    control<ImageButton>(*n.f.main, "import")->onClick();
    QVERIFY2(n.f.h.dialogs.unanswered().isEmpty(), qPrintable(n.f.h.dialogs.unanswered().join('\n')));
    QVERIFY(std::abs(n.loudnessOnDisk(1) - n.originalLufs) < 0.5);
    QCOMPARE(n.f.logLinesStarting("Prepared " + fromPath(n.quiet) + ": loudness ").size(), 1);

    // The next import's dialog, even in another run, shows the boxes as they were left.
    const prepare::Options kept = PrepareChoices::remembered(true);
    QVERIFY(kept.matchReference);
    QVERIFY(kept.trimDb.has_value());
    QVERIFY(!kept.fadeMs.has_value());
    bool ticked = false;
    tickWithNextDialog(n.f.h.dialogs, {}, &ticked);
    n.f.h.dialogs.answerCancel();
    control<ImageButton>(*n.f.main, "import")->onClick();
    QVERIFY(ticked);
}

void MixWindowsTest::importWithNothingTickedGoesInByteForByte() {
    Noisy n;
    select(n.f.main, 1);
    n.f.h.dialogs.answerPath(fromPath(n.quiet));
    control<ImageButton>(*n.f.main, "import")->onClick();
    const auto sounds = readByTable(readFile(n.disk));
    QVERIFY(sounds && sounds->size() == 3);
    QCOMPARE((*sounds)[1].data, readFile(n.quiet));
    QVERIFY(n.f.logLinesStarting("Prepared ").isEmpty());
}

void MixWindowsTest::applyPackMatchesEachSound() {
    Noisy n;
    const std::string pack = n.f.h.dir.mkdir("pack");
    n.f.h.dir.write("pack/hum.wav", readFile(n.quiet));
    n.f.h.dialogs.answerPath(fromPath(pack));
    bool seen = false;
    QTimer::singleShot(0, n.f.main, [&] {
        auto* dialog = n.f.main->findChild<Tapplypack*>("applypack");
        if (!dialog || !dialog->isVisible()) return;
        seen = true;
        control<QCheckBox>(*dialog, "matchbox")->setChecked(true);
        control<QDialogButtonBox>(*dialog, "buttons")->button(QDialogButtonBox::Ok)->click();
    });
    control<QAction>(*n.f.main, "ApplyPack1")->trigger();
    QVERIFY(seen);
    QVERIFY(std::abs(n.loudnessOnDisk(1) - n.originalLufs) < 0.5);
    QVERIFY(PrepareChoices::remembered(true).matchReference);
}

void MixWindowsTest::convertAudioMatchesTheSelectedSound() {
    Noisy n;
    select(n.f.main, 1);
    const std::string out = n.f.h.dir.file("converted.wav");
    n.f.h.dialogs.answerPath(fromPath(n.quiet));
    tickWithNextDialog(n.f.h.dialogs, {"matchbox"});
    n.f.h.dialogs.answerPath(fromPath(out));
    control<QAction>(*n.f.main, "ConvertAudio1")->trigger();
    QVERIFY2(files::exists(out), qPrintable(n.f.h.dialogs.texts().join('\n')));
    QVERIFY(std::abs(otherMeter(out).lufs - n.originalLufs) < 0.5);
    QVERIFY(n.f.h.dialogs.texts().last().contains("Prepared: loudness "));
}

// The editor's Add Wav offers the clean-up alone (a new fast file replaces no sound): a WAV with
// 0.3 s of silence before its tone goes in without it when Trim is ticked, under its own name.
void MixWindowsTest::editorAddCleansUpWhatIsTicked() {
    MainWindowFixture f;
    auto* editor = f.app->window<Tnewffl>();
    const std::string padded = soxMade(f.h.dir, "padded.wav", {"-r", "22050", "-c", "1", "-b", "16", "synth", "1", "sine", "440", "vol", "0.5", "pad", "0.3", "0"});
    bool matchShown = true;
    f.h.dialogs.onShow = [&](const ScriptedDialogs::Shown& shown) {
        if (!shown.options.extra) return;
        matchShown = control<QCheckBox>(*shown.options.extra, "matchbox")->isVisibleTo(shown.options.extra);
        control<QCheckBox>(*shown.options.extra, "trimbox")->setChecked(true);
    };
    f.h.dialogs.answerPaths({fromPath(padded)});
    editor->addwavbClick();
    QVERIFY(!matchShown);
    QCOMPARE(editor->document().rows.size(), std::size_t(1));
    const EditorRow& row = editor->document().rows.back();
    QCOMPARE(row.filename, std::string("padded.wav"));
    const GameWav added = readGameWavFile(row.wav.source);
    QVERIFY2(std::abs(added.frames - 22050) < 50, qPrintable(QString::number(added.frames)));
    QCOMPARE(f.logLinesStarting("Prepared " + fromPath(padded) + ": ").size(), 1);

    // Cleared again, the next WAV goes in as it is.
    f.h.dialogs.onShow = [](const ScriptedDialogs::Shown& shown) {
        if (shown.options.extra) control<QCheckBox>(*shown.options.extra, "trimbox")->setChecked(false);
    };
    const std::string again = f.h.dir.write("again.wav", readFile(padded));
    f.h.dialogs.answerPaths({fromPath(again)});
    editor->addwavbClick();
    QCOMPARE(editor->document().rows.size(), std::size_t(2));
    QCOMPARE(editor->document().rows.back().wav.source, again);
}

// Space plays A; S goes over to B where A was; Space stops; closing stops what plays.
void MixWindowsTest::abSwitchesAtTheSameMoment() {
    RecordingSound sound;
    const std::string a = makeWav({.rate = 22050, .channels = 1, .frames = 44100, .frequency = 300});
    const std::string b = makeWav({.rate = 11025, .channels = 2, .frames = 16538, .frequency = 600});
    Tabcompare ab(sound, "hum.wav", ab::sideOf(a), ab::sideOf(b));
    ab.show();
    QTest::keyClick(&ab, Qt::Key_Space);
    QVERIFY(ab.playing());
    QCOMPARE(sound.played.size(), std::size_t(1));
    QCOMPARE(std::string(sound.played[0].image.begin(), sound.played[0].image.end()), a);

    sound.progress = 0.5;  // one second into A
    QTest::qWait(80);
    QVERIFY(ab.position() && std::abs(*ab.position() - 1.0) < 1e-6);
    QVERIFY(control<ABView>(ab, "abview")->positionX() > 0);
    QTest::keyClick(&ab, Qt::Key_S);
    QCOMPARE(ab.heard(), 1);
    QCOMPARE(sound.played.size(), std::size_t(2));
    const GameWav heard = readGameWav(std::string(sound.played[1].image.begin(), sound.played[1].image.end()));
    QCOMPARE(heard.frames, std::int64_t(16538 - 11025));   // B from its first second on, where A was
    QCOMPARE(heard.channels, std::uint16_t(2));
    QCOMPARE(control<QPushButton>(ab, "switchbutton")->text(), QString("S&witch to A"));

    const int stops = sound.stops;
    QTest::keyClick(&ab, Qt::Key_Space);
    QVERIFY(!ab.playing());
    QCOMPARE(sound.stops, stops + 1);
    // Switching while stopped only changes which is heard next.
    QTest::keyClick(&ab, Qt::Key_S);
    QCOMPARE(ab.heard(), 0);
    QCOMPARE(sound.played.size(), std::size_t(2));
    QTest::keyClick(&ab, Qt::Key_Space);
    ab.reject();
    QVERIFY(!ab.playing());
    QCOMPARE(sound.stops, stops + 2);
}

// Runs `steps` inside the A/B dialog once it shows; `seen` tells whether it did.
void insideAB(QObject* context, bool& seen, const std::function<void(Tabcompare*)>& steps) {
    QTimer::singleShot(50, context, [&seen, steps] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* ab = qobject_cast<Tabcompare*>(w); ab && ab->isVisible()) {
                seen = true;
                steps(ab);
                ab->reject();
            }
    });
}

void MixWindowsTest::wavPropertiesComparesWithTheBackup() {
    Noisy n;
    select(n.f.main, 1);
    n.f.props->show();
    // No backup yet: nothing to compare, and it says why.
    control<QPushButton>(*n.f.props, "abbutton")->click();
    QVERIFY(n.f.h.dialogs.texts().last().startsWith("No original to compare hum.wav with"));

    n.f.h.dialogs.answerPath(fromPath(n.quiet));
    control<ImageButton>(*n.f.main, "import")->onClick();
    QVERIFY(readFile(n.disk) != rfflLayout(n.entries).bytes);
    select(n.f.main, 1);
    bool seen = false;
    insideAB(n.f.props, seen, [&](Tabcompare* ab) {
        QCOMPARE(ab->side(0).wav, n.entries[1].data);
        QCOMPARE(ab->side(1).wav, readFile(n.quiet));
        QCOMPARE(ab->windowTitle(), QString("A/B: hum.wav"));
    });
    control<QPushButton>(*n.f.props, "abbutton")->click();
    QVERIFY2(seen, qPrintable(n.f.h.dialogs.texts().join('\n')));
}

void MixWindowsTest::changeListComparesWithThePackPrepared() {
    Noisy n;
    const std::string pack = n.f.h.dir.mkdir("pack");
    n.f.h.dir.write("pack/hum.wav", readFile(n.quiet));
    n.f.h.dialogs.answerPath(fromPath(pack));
    bool seenList = false, seenPlain = false, seenMatched = false;
    QTimer::singleShot(0, n.f.main, [&] {
        auto* dialog = n.f.main->findChild<Tapplypack*>("applypack");
        if (!dialog || !dialog->isVisible()) return;
        seenList = true;
        // As the pack has it, then matched to the original: B follows the boxes.
        insideAB(dialog, seenPlain, [&](Tabcompare* ab) {
            QCOMPARE(ab->side(0).wav, n.entries[1].data);
            QCOMPARE(ab->side(1).wav, readFile(n.quiet));
        });
        control<QPushButton>(*dialog, "abbutton")->click();
        control<QCheckBox>(*dialog, "matchbox")->setChecked(true);
        insideAB(dialog, seenMatched, [&](Tabcompare* ab) {
            QVERIFY(ab->side(0).measure.lufs && ab->side(1).measure.lufs);
            QVERIFY(std::abs(*ab->side(1).measure.lufs - *ab->side(0).measure.lufs) < 0.5);
        });
        dialog->compare(0);
        dialog->reject();
    });
    control<QAction>(*n.f.main, "ApplyPack1")->trigger();
    QVERIFY(seenList);
    QVERIFY(seenPlain);
    QVERIFY(seenMatched);
    QCOMPARE(readFile(n.disk), rfflLayout(n.entries).bytes);
}

QTEST_MAIN(MixWindowsTest)
#include "mix_windows_test.moc"
