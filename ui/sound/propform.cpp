/*
 * Shows the selected sound's name, path, format lines, duration, size and the game's verdict,
 * draws its waveform, marks the playing position, and opens an A/B comparison with its original.
 * showDetails fills the text; it and showValueLines forget any drawing, so showWaveform must come
 * after them. showWaveform records the drawn sound's file, offset and length, and that record
 * gates the A/B button and playback following. soundStarted follows a playback only when it is of
 * the drawn sound; a 30 ms timer then polls the sound service until the request changes or its
 * progress ends. Changing the session's selection stops following at once.
 */
#include "ui/sound/propform.hpp"

#include "game/gamesession.hpp"
#include "platform/soundservice.hpp"
#include "sound/extract.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/platform/text.hpp"
#include "ui/platform/dialogs.hpp"
#include "ui/platform/errorbox.hpp"
#include "ui/sound/abcompare.hpp"
#include "ui/sound/duration.hpp"
#include "ui/sound/waveform.hpp"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

namespace yp {

namespace {

constexpr int kMargin = 6;
constexpr int kContentWidth = 224;
constexpr int kListsBottom = 172;
// Two lanes of 48 pixels, one for each channel of a stereo sound.
constexpr int kWaveformHeight = 96;
// 172 + 6 + 96 = 274: the waveform's bottom, under which the verdict and the buttons are placed.
constexpr int kWaveformBottom = kListsBottom + 6 + kWaveformHeight;
constexpr int kButtonHeight = 26;
// Often enough for the play position to glide; the service is only asked, nothing is decoded.
constexpr int kPlayTick = 30;

QLabel* panelText(QWidget* parent, const char* name, const QRect& place) {
    auto* l = new QLabel(QStringLiteral("No Wav Selected"), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(place);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setIndent(4);
    return l;
}

// The lists never scroll, so every row must fit in their 114 pixels of height.
QListWidget* fixedList(QWidget* parent, const char* name, const QRect& place) {
    auto* l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(place);
    // The lists only show; nothing in them can be picked.
    l->setSelectionMode(QAbstractItemView::NoSelection);
    l->setFocusPolicy(Qt::NoFocus);
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return l;
}

} // namespace

Tpropform::Tpropform(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("propform"));
    setWindowTitle(QStringLiteral("Wav Properties"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setFixedSize(236, 212);

    selwav = panelText(this, "selwav", QRect(6, 6, 224, 22));
    pathprop = panelText(this, "pathprop", QRect(6, 32, 224, 22));

    // Panel1 takes no input: the two lists side by side read as one table.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(6, 58, 224, 114);
    Panel1->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Rows pair with infolist's by position: the value lines come first, then showDetails appends
    // the duration and the size.
    ListBox1 = fixedList(Panel1, "ListBox1", QRect(0, 0, 92, 114));
    ListBox1->addItems({QStringLiteral("PCM"), QStringLiteral("Sample Rate:"), QStringLiteral("Channels:"),
                        QStringLiteral("Sample Size:"), QStringLiteral("Duration:"), QStringLiteral("File Size")});
    infolist = fixedList(Panel1, "infolist", QRect(94, 0, 130, 114));

    waveform = new WaveformView(this);
    waveform->setGeometry(kMargin, kListsBottom + 6, kContentWidth, kWaveformHeight);
    playTimer_ = new QTimer(this);
    playTimer_->setInterval(kPlayTick);
    connect(playTimer_, &QTimer::timeout, this, &Tpropform::followPlayback);
    // Another sound chosen: the one playing is no longer the one the user looks at.
    connect(&ctx_.sessionSignals(), &SessionSignals::selectionChangedSignal, this, [this] { stopFollowing(); });

    gameready = new QLabel(this);
    gameready->setObjectName(QStringLiteral("gameready"));
    gameready->setWordWrap(true);
    gameready->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    gameready->setTextFormat(Qt::PlainText);

    BitBtn1 = new QPushButton(QStringLiteral("&Close"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);
    abbutton = new QPushButton(QStringLiteral("&A/B..."), this);
    abbutton->setObjectName(QStringLiteral("abbutton"));
    abbutton->setToolTip(QStringLiteral("Hear the sound against its original, switching between them"));
    abbutton->setEnabled(false);
    connect(abbutton, &QPushButton::clicked, this, &Tpropform::compareWithOriginal);
    // Lays out the buttons and sets the real size; with no verdict that is 236 by 282 + 26 + 6 =
    // 314, which replaces the 212 set above.
    showGameReady(QString());
}

void Tpropform::showGameReady(const QString& text) {
    gameready->setText(text);
    // The reasons can take several lines: the window grows to show them whole, and the Close
    // button stays below them.
    const int height = text.isEmpty() ? 0 : gameready->heightForWidth(kContentWidth);
    // With no text the label gets zero height and is hidden, so it takes no room.
    gameready->setGeometry(kMargin, kWaveformBottom + 4, kContentWidth, height);
    gameready->setVisible(!text.isEmpty());
    // With a verdict 30 pixels high the label ends at 278 + 30 = 308, so the buttons sit at 314;
    // with none they sit at 274 + 8 = 282.
    const int buttonTop = text.isEmpty() ? kWaveformBottom + 8 : gameready->geometry().bottom() + 1 + kMargin;
    BitBtn1->setGeometry(80, buttonTop, 76, kButtonHeight);
    // Its left edge is 6 + 224 - 62 = 168, so its right edge lines up with the content's at 230.
    abbutton->setGeometry(kMargin + kContentWidth - 62, buttonTop, 62, kButtonHeight);
    setFixedSize(kMargin + kContentWidth + kMargin, buttonTop + kButtonHeight + kMargin);
}

QStringList Tpropform::infoLines() const {
    QStringList out;
    for (int i = 0; i < infolist->count(); ++i) out << infolist->item(i)->text();
    return out;
}

void Tpropform::clearDetails() {
    selwav->setText(QString());
    pathprop->setText(QString());
    infolist->clear();
    showGameReady(QString());
    forgetDrawnSound();
}

void Tpropform::showValueLines(const std::vector<std::string>& lines) {
    infolist->clear();
    for (const std::string& line : lines) infolist->addItem(fromGame(line));
    showGameReady(QString());
    // The lines describe another sound now, or none: the drawing would be of the wrong one.
    forgetDrawnSound();
}

void Tpropform::forgetDrawnSound() {
    stopFollowing();
    drawnPath_.clear();
    // -1 matches no real offset or length, and the empty path makes soundStarted stop following
    // any playback.
    drawnOffset_ = drawnLength_ = -1;
    abbutton->setEnabled(false);
    waveform->showNothing();
}

// The drawing is forgotten before the checks, so a sound too long or unreadable leaves no record
// of an earlier one and the A/B button stays off.
void Tpropform::showWaveform(const std::string& fflPath, const WavRec& rec) {
    forgetDrawnSound();
    if (rec.length > wavepeaks::kMaxDrawnBytes) {
        waveform->showNothing(QStringLiteral("No waveform: the sound is too long to draw (%1 bytes)").arg(rec.length));
        return;
    }
    try {
        waveform->showSamples(wavepeaks::decode(extract::readSound(fflPath, rec.offset, rec.length)));
    } catch (const Error& e) {
        // The value lines and the game's verdict already say what is wrong with the sound;
        // the drawing only says that it cannot be drawn, and why.
        waveform->showNothing(QStringLiteral("No waveform: ") + fromPath(e.what()));
        return;
    }
    // Recorded only after a successful decode: A/B and playback following then refer to bytes that
    // were read.
    drawnPath_ = fflPath;
    drawnOffset_ = rec.offset;
    drawnLength_ = rec.length;
    abbutton->setEnabled(true);
}

// The name and the original come from the session's current selection; the sound compared is the
// drawn one, read again from its file. Errors thrown inside are shown by guarded in a box.
void Tpropform::compareWithOriginal() {
    const std::optional<std::size_t> index = ctx_.session().selected();
    if (drawnPath_.empty() || !index) return;
    const QString name = fromGame(ctx_.session().listing().wavrec[*index].name);
    guarded(ctx_.dialogs(), this, [&] {
        const std::optional<std::string> original = ctx_.session().originalSound(*index);
        if (!original) {
            ctx_.dialogs().message(this, QStringLiteral("No original to compare %1 with: the fast file has no backup "
                                                        "holding it. The first import or apply makes one.").arg(name));
            return;
        }
        std::string now = extract::readSound(drawnPath_, drawnOffset_, drawnLength_);
        // Identical bytes give a message instead of a comparison that would sound the same on both
        // sides.
        if (now == *original) {
            ctx_.dialogs().message(this, QStringLiteral("%1 is as its original: there is nothing to compare.").arg(name));
            return;
        }
        Tabcompare compare(ctx_.sound(), name, ab::sideOf(*original), ab::sideOf(std::move(now)), this);
        // Modal: the comparison window closes before this returns.
        compare.exec();
    });
}

void Tpropform::soundStarted(const std::string& fflPath, const WavRec& rec, std::uint64_t request) {
    // A playback of any sound other than the drawn one only clears the marker.
    if (fflPath != drawnPath_ || rec.offset != drawnOffset_ || rec.length != drawnLength_) {
        stopFollowing();
        return;
    }
    following_ = request;
    // The first poll runs at once; the timer starts only if that poll left a position, so a
    // playback already over starts no timer.
    followPlayback();
    if (waveform->playPosition()) playTimer_->start();
}

void Tpropform::followPlayback() {
    const SoundService::Playback now = ctx_.sound().playback();
    // A newer request, or a playback with no progress left, ends following and clears the marker.
    if (now.request != following_ || !now.progress) {
        stopFollowing();
        return;
    }
    waveform->setPlayPosition(*now.progress);
}

void Tpropform::stopFollowing() {
    playTimer_->stop();
    waveform->setPlayPosition(std::nullopt);
}

void Tpropform::showDetails(const SoundDetails& details) {
    // This call clears the list, the verdict and the drawing, so the lines below are appended
    // after the value lines and the verdict is set last.
    showValueLines(details.lines);
    selwav->setText(fromGame(details.name));
    pathprop->setText(fromGame(details.path));
    // How long it plays, on the line between the format and the size.
    infolist->addItem(durationText(details.verdict.facts));
    infolist->addItem(QString::number(details.length));
    showGameReady(details.verdict.ready()
                      ? QStringLiteral("The game plays this sound.")
                      : QStringLiteral("The game will not play this sound: ") +
                            QString::fromStdString(details.verdict.text()) + QLatin1Char('.'));
}

void Tpropform::FormShow() {
    // Every showing puts the window at the screen's left edge, halfway down.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The primary screen's whole geometry is used, not its available area, whichever screen the
    // window is on.
    move(screen.x(), screen.y() + screen.height() / 2);
}

void Tpropform::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows, such as after the window was minimized, keep the place the user left it.
    if (!event->spontaneous()) FormShow();
}

} // namespace yp
