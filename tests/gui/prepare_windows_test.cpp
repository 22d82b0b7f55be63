// Sounds prepared for the game's mix in the windows: the choices beside the import's file
// dialog, under Apply Sound Pack's change list and beside Convert Audio's save dialog; what is
// written is held against another meter (ffmpeg's), and the choices outlive the run.

#include "platform/files.hpp"
#include "tests/gui/support/controls.hpp"
#include "tests/gui/support/mainwindow.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/gamerules.hpp"
#include "tests/support/othermeter.hpp"
#include "tests/support/readfile.hpp"
#include "ui/mainwindow/imagebutton.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/applypackform.hpp"
#include "ui/sound/preparechoices.hpp"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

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

class PrepareWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void importMatchedToTheOriginalAndRemembered();
    void importWithNothingTickedGoesInByteForByte();
    void applyPackMatchesEachSound();
    void convertAudioMatchesTheSelectedSound();
};

void PrepareWindowsTest::init() {
    if (!haveLoudnessTools()) QSKIP("sox, ffmpeg and espeak-ng are needed");
}

void PrepareWindowsTest::importMatchedToTheOriginalAndRemembered() {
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

void PrepareWindowsTest::importWithNothingTickedGoesInByteForByte() {
    Noisy n;
    select(n.f.main, 1);
    n.f.h.dialogs.answerPath(fromPath(n.quiet));
    control<ImageButton>(*n.f.main, "import")->onClick();
    const auto sounds = readByTable(readFile(n.disk));
    QVERIFY(sounds && sounds->size() == 3);
    QCOMPARE((*sounds)[1].data, readFile(n.quiet));
    QVERIFY(n.f.logLinesStarting("Prepared ").isEmpty());
}

void PrepareWindowsTest::applyPackMatchesEachSound() {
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

void PrepareWindowsTest::convertAudioMatchesTheSelectedSound() {
    Noisy n;
    select(n.f.main, 1);
    const std::string out = n.f.h.dir.file("converted.wav");
    n.f.h.dialogs.answerPath(fromPath(n.quiet));
    tickWithNextDialog(n.f.h.dialogs, {"matchbox"});
    n.f.h.dialogs.answerPath(fromPath(out));
    n.f.h.dialogs.answerButton(true);  // "Wrote ..."
    control<QAction>(*n.f.main, "ConvertAudio1")->trigger();
    QVERIFY2(files::exists(out), qPrintable(n.f.h.dialogs.texts().join('\n')));
    QVERIFY(std::abs(otherMeter(out).lufs - n.originalLufs) < 0.5);
    QVERIFY(n.f.h.dialogs.texts().last().contains("Prepared: loudness "));
}

QTEST_MAIN(PrepareWindowsTest)
#include "prepare_windows_test.moc"
