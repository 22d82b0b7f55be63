// The waveform in Wav Properties: drawn from the selected sound's samples, a lane per channel,
// fitted to its width; and the play position that follows the sound the main window plays.

#include "tests/gui/support/controls.hpp"
#include "tests/gui/support/mainwindow.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/wavgen.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/mainwindow/displays.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/sound/propform.hpp"
#include "ui/sound/waveform.hpp"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <algorithm>

using namespace yp;
using namespace yp::test;

namespace {

// A stereo tone whose right channel is a quarter of the left, a mono tone, and a sound no
// decoder knows: which lane is which, and what cannot be drawn, both show.
ToneWav stereoTone() { return {.channels = 2, .frames = 4000, .amplitude = 0.8, .gains = {1.0, 0.25}}; }

ToneWav monoTone() { return {.frames = 3000, .amplitude = 0.5}; }

std::string undecodable() {
    WavSpec w;
    w.formatTag = 0x1234;
    w.dataLength = 400;
    w.fill = 'x';
    return wavBytes(w);
}

struct Shown {
    MainWindowFixture f;
    WaveformView* view = nullptr;
    SoundList* wavlist = nullptr;

    Shown() {
        const std::vector<FflEntry> entries = {{"sound\\Env\\Colony\\stereo.wav", makeWav(stereoTone())},
                                               {"sound\\Env\\Colony\\mono.wav", makeWav(monoTone())},
                                               {"sound\\Env\\Colony\\odd.wav", undecodable()}};
        f.main->OpenFastFile(f.writeFastFile("Colony.ffl", rfflBytes(entries)));
        f.main->show();
        f.main->Properties1Click();
        view = control<WaveformView>(*f.props, "waveform");
        wavlist = control<SoundList>(*f.main, "wavlist");
    }
    void select(int row) {
        wavlist->setCurrentRow(row);
        f.main->wavlistClick();
    }
};

float highest(const std::vector<wavepeaks::Peak>& lane) {
    float h = -2;
    for (const auto& p : lane) h = std::max(h, p.high);
    return h;
}

float lowest(const std::vector<wavepeaks::Peak>& lane) {
    float l = 2;
    for (const auto& p : lane) l = std::min(l, p.low);
    return l;
}

} // namespace

class WaveformTest : public QObject {
    Q_OBJECT
private slots:
    void aLanePerChannelAcrossTheWidth();
    void fitsAgainWhenResized();
    void soundsThatCannotBeDrawn();
    void soundsTooLongToDrawAreNotRead();
    void sitsBetweenTheListsAndTheVerdict();
    void playPositionFollowsThePlayingSound();
    void playPositionStops_data();
    void playPositionStops();
    void anotherSoundPlayingMovesNothing();
};

// A stereo sound draws two lanes, each as wide as the drawing, each with its own channel's
// level; a mono sound one.
void WaveformTest::aLanePerChannelAcrossTheWidth() {
    Shown s;
    QCOMPARE(s.f.props->isVisible(), true);
    const auto& stereo = s.view->lanes();
    QCOMPARE(stereo.size(), std::size_t(2));
    for (const auto& lane : stereo) QCOMPARE(int(lane.size()), s.view->width());
    // The tone's peaks: 0.8 of full scale on the left, a quarter of that on the right.
    QVERIFY(std::abs(highest(stereo[0]) - 0.8f) < 0.01f);
    QVERIFY(std::abs(lowest(stereo[0]) + 0.8f) < 0.01f);
    QVERIFY(std::abs(highest(stereo[1]) - 0.2f) < 0.01f);

    s.select(1);
    QCOMPARE(s.view->lanes().size(), std::size_t(1));
    QVERIFY(std::abs(highest(s.view->lanes()[0]) - 0.5f) < 0.01f);
    QVERIFY(s.view->reason().isEmpty());
}

void WaveformTest::fitsAgainWhenResized() {
    Shown s;
    const int before = s.view->width();
    s.view->resize(before + 150, s.view->height());
    QCOMPARE(s.view->lanes().size(), std::size_t(2));
    for (const auto& lane : s.view->lanes()) QCOMPARE(int(lane.size()), before + 150);
    // Still the whole sound: its loudest column is in the wider drawing too.
    QVERIFY(std::abs(highest(s.view->lanes()[0]) - 0.8f) < 0.01f);
}

// A sound no decoder knows, and one whose bytes are gone from the file, draw nothing and say
// why; the window's other content and the next sound are not held up by it.
void WaveformTest::soundsThatCannotBeDrawn() {
    Shown s;
    s.select(2);
    QVERIFY(s.view->lanes().empty());
    QVERIFY2(s.view->reason().startsWith("No waveform: "), qPrintable(s.view->reason()));
    QCOMPARE(s.f.props->infoLines().size(), 6);
    QVERIFY(s.f.h.dialogs.shown().empty());

    s.select(0);
    QCOMPARE(s.view->lanes().size(), std::size_t(2));
    QVERIFY(s.view->reason().isEmpty());

    // The view put back to "No FFL Opened" draws nothing and gives no reason.
    s.f.main->ResetFastFileView();
    QVERIFY(s.view->lanes().empty());
    QVERIFY(s.view->reason().isEmpty());
}

// A sound far longer than the game plays is not read into memory to be drawn: the drawing
// says why, and the window still shows its details.
void WaveformTest::soundsTooLongToDrawAreNotRead() {
    MainWindowFixture f;
    WavSpec big;
    big.rate = 22050;
    big.channels = 1;
    big.bits = 8;
    big.dataLength = std::uint32_t(wavepeaks::kMaxDrawnBytes - 44 + 1);
    big.fill = char(0x80);
    const std::vector<FflEntry> entries = {{"sound\\Env\\Colony\\long.wav", wavBytes(big)},
                                           {"sound\\Env\\Colony\\mono.wav", makeWav(monoTone())}};
    f.main->OpenFastFile(f.writeFastFile("Colony.ffl", rfflBytes(entries)));
    f.main->show();
    f.main->Properties1Click();
    auto* view = control<WaveformView>(*f.props, "waveform");
    QVERIFY(view->lanes().empty());
    QCOMPARE(view->reason(), QStringLiteral("No waveform: the sound is too long to draw (%1 bytes)")
                                 .arg(wavepeaks::kMaxDrawnBytes + 1));
    QCOMPARE(f.props->infoLines().size(), 6);
    QVERIFY(f.h.dialogs.shown().empty());

    control<SoundList>(*f.main, "wavlist")->setCurrentRow(1);
    f.main->wavlistClick();
    QCOMPARE(view->lanes().size(), std::size_t(1));
}

// The drawing has a place of its own: inside the window, clear of the lists above it, the
// game's verdict and the Close button below it.
void WaveformTest::sitsBetweenTheListsAndTheVerdict() {
    Shown s;
    for (int row : {0, 2}) {  // a sound the game plays, and one whose verdict takes lines
        s.select(row);
        const QRect wave = s.view->geometry();
        QVERIFY(s.f.props->rect().contains(wave));
        QVERIFY(wave.top() > control<QWidget>(*s.f.props, "Panel1")->geometry().bottom());
        const auto* verdict = control<QLabel>(*s.f.props, "gameready");
        QVERIFY(!verdict->text().isEmpty());
        QVERIFY(verdict->geometry().top() > wave.bottom());
        QVERIFY(control<QPushButton>(*s.f.props, "BitBtn1")->geometry().top() > verdict->geometry().bottom());
        QVERIFY(s.f.props->rect().contains(control<QPushButton>(*s.f.props, "BitBtn1")->geometry()));
    }
}

// Played from the list, the drawn sound gets a play position that follows what the sound
// service says it has played, left to right, and goes when the sound ends.
void WaveformTest::playPositionFollowsThePlayingSound() {
    Shown s;
    RecordingSound& sound = s.f.h.sound;
    QVERIFY(!s.view->playPosition());
    sound.progress = 0.1;
    s.f.main->wavlistDblClick();
    QCOMPARE(sound.played.size(), std::size_t(1));
    QCOMPARE(s.view->playPosition(), std::optional<double>(0.1));
    const int x1 = s.view->playPositionX();

    sound.progress = 0.6;
    QTRY_COMPARE(s.view->playPosition(), std::optional<double>(0.6));
    QVERIFY(s.view->playPositionX() > x1);
    sound.progress = 1.0;
    QTRY_COMPARE(s.view->playPositionX(), s.view->width() - 1);

    sound.progress.reset();  // the sound is over
    QTRY_VERIFY(!s.view->playPosition());
    QCOMPARE(s.view->playPositionX(), -1);
    // And stays gone: the service answering again belongs to no sound the window started.
    sound.progress = 0.3;
    QTest::qWait(100);
    QVERIFY(!s.view->playPosition());
}

void WaveformTest::playPositionStops_data() {
    QTest::addColumn<QString>("event");
    QTest::newRow("another sound plays") << "play";
    QTest::newRow("an interface sound plays") << "interface";
    QTest::newRow("the selection moves") << "select";
    QTest::newRow("the selection moves while the window is hidden") << "hidden select";
    QTest::newRow("another fast file is listed") << "reopen";
}

// Whatever makes the playing sound no longer the one drawn takes the play position away, while
// the service still says something is playing.
void WaveformTest::playPositionStops() {
    QFETCH(QString, event);
    Shown s;
    RecordingSound& sound = s.f.h.sound;
    sound.progress = 0.25;
    s.f.main->wavlistDblClick();
    QCOMPARE(s.view->playPosition(), std::optional<double>(0.25));
    if (event == "play") {
        s.select(1);
        s.select(0);
        QVERIFY(!s.view->playPosition());
        s.f.main->wavlistDblClick();
        QCOMPARE(s.view->playPosition(), std::optional<double>(0.25));
        // The service's next request is a sound of someone else's.
        sound.playMemory({'R', 'I', 'F', 'F'});
    } else if (event == "interface") {
        const qsizetype before = sound.fileNames().size();
        s.f.h.ctx->PlayInterfaceSound("click.wav");
        QCOMPARE(sound.fileNames().size(), before + 1);
    } else if (event == "select") {
        QTest::keyClick(s.wavlist, Qt::Key_Down);
        QCOMPARE(s.wavlist->currentRow(), 1);
    } else if (event == "hidden select") {
        s.f.props->hide();
        QTest::keyClick(s.wavlist, Qt::Key_Down);
    } else if (event == "reopen") {
        s.f.main->OpenFastFile(s.f.writeFastFile("Other.ffl", rfflBytes({{"sound\\Env\\Other\\a.wav", makeWav(monoTone())}})));
    }
    sound.progress = 0.5;
    QTRY_VERIFY(!s.view->playPosition());
    QTest::qWait(100);
    QVERIFY(!s.view->playPosition());
}

// A sound played that is not the one drawn (chosen while the window was hidden) moves nothing
// across the drawing of another.
void WaveformTest::anotherSoundPlayingMovesNothing() {
    Shown s;
    s.f.props->hide();
    s.select(1);
    s.f.props->show();  // still drawing the first sound: nothing read it again
    QCOMPARE(s.view->lanes().size(), std::size_t(2));
    s.f.h.sound.progress = 0.4;
    s.f.main->wavlistDblClick();
    QCOMPARE(s.f.h.sound.played.size(), std::size_t(1));
    QTest::qWait(100);
    QVERIFY(!s.view->playPosition());
}

QTEST_MAIN(WaveformTest)
#include "waveform_test.moc"
