/*
 * An A/B comparison of an original sound and its replacement: ABView draws both sides as stacked
 * waveform bands on one shared time scale with a playhead, and Tabcompare plays one side at a time
 * through the SoundService. Play, stop and switch all pass through startAt() or stop(), and a 30
 * ms timer runs follow(), which turns the service's playback progress back into seconds on the
 * heard side. Switching first calls follow() to take the latest moment, then restarts the other
 * side there. ABView keeps pointers into the dialog's own sides_, so it must not outlive the
 * dialog.
 */
#include "ui/sound/abcompare.hpp"

#include "platform/soundservice.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace yp {

namespace {

// Indexed by side, 0 for A and 1 for B, the same as heard_.
const char* const kSideNames[] = {"A  Original", "B  Replacement"};
// The room at the top of each band kept for its label; the waveform lane starts 2 pixels below it.
constexpr int kLabelHeight = 18;

std::vector<unsigned char> bytesOf(const std::string& image) { return {image.begin(), image.end()}; }

// The floor of 1e-6 keeps the divisions in positionX() and paintEvent() finite when both sides are
// empty.
double longest(const ab::Side* a, const ab::Side* b) { return std::max({a->seconds(), b->seconds(), 1e-6}); }

} // namespace

// The view keeps only pointers, so both sides must outlive it.
ABView::ABView(const ab::Side& a, const ab::Side& b, QWidget* parent) : QWidget(parent), sides_{&a, &b} {
    setObjectName(QStringLiteral("abview"));
    setMinimumSize(360, 160);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ABView::setHeard(int side) {
    heard_ = side;
    update();
}

void ABView::setPosition(std::optional<double> seconds) {
    position_ = seconds;
    update();
}

int ABView::positionX() const {
    if (!position_) return -1;
    // For example, 1.5 s with a longest side of 3 s in a 401-pixel-wide view gives 0.5 × 400 =
    // 200.
    return int(*position_ / longest(sides_[0], sides_[1]) * (width() - 1));
}

void ABView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.base());
    const double total = longest(sides_[0], sides_[1]);
    // With an odd height, the last pixel row belongs to neither band.
    const int bandHeight = height() / 2;
    for (int s = 0; s < 2; ++s) {
        const ab::Side& side = *sides_[s];
        const QRect band(0, s * bandHeight, width(), bandHeight);
        const bool heard = s == heard_;
        if (heard) p.fillRect(band, pal.alternateBase());
        // The label: which sound, and how loud.
        p.setPen(heard ? pal.text().color() : pal.placeholderText().color());
        p.drawText(band.adjusted(6, 2, -6, 0), Qt::AlignLeft | Qt::AlignTop,
                   QString::fromLatin1(kSideNames[s]) + QStringLiteral(":  ") + QString::fromStdString(ab::describe(side.measure)));
        const QRect lane = band.adjusted(0, kLabelHeight + 2, 0, -4);
        const int mid = lane.center().y();
        const double half = lane.height() / 2.0;
        p.setPen(pal.mid().color());
        p.drawLine(0, mid, width(), mid);
        // One lane, the channels mixed down to their lowest and highest under each column.
        const int columns = std::max(1, int(side.seconds() / total * width()));
        const auto lanes = wavepeaks::peaks(side.samples, columns);
        QColor stroke = heard ? pal.highlight().color() : pal.mid().color();
        p.setPen(stroke);
        // Each list in lanes holds one low and high per column. A column's line runs from the
        // lowest low to the highest high across those lists, starting from 0 so that it always
        // touches the centre line. A list too short for the column is skipped.
        for (int c = 0; c < columns && !lanes.empty(); ++c) {
            float low = 0, high = 0;
            for (const auto& l : lanes) {
                if (std::size_t(c) >= l.size()) continue;
                low = std::min(low, l[std::size_t(c)].low);
                high = std::max(high, l[std::size_t(c)].high);
            }
            // Samples are clamped to ±1 and y grows downward, so a high of 0.5 in a lane with half
            // = 50 draws up to mid − 25.
            p.drawLine(c, int(mid - std::clamp(high, -1.f, 1.f) * half), c, int(mid - std::clamp(low, -1.f, 1.f) * half));
        }
    }
    p.setPen(pal.dark().color());
    p.drawLine(0, bandHeight, width(), bandHeight);
    if (const int x = positionX(); x >= 0) {
        p.setPen(QPen(pal.text().color(), 1));
        p.drawLine(x, 0, x, height());
    }
}

Tabcompare::Tabcompare(SoundService& sound, const QString& name, ab::Side original, ab::Side replacement,
                       QWidget* parent)
    : QDialog(parent), sound_(sound), sides_{std::move(original), std::move(replacement)} {
    setObjectName(QStringLiteral("abcompare"));
    setWindowTitle(QStringLiteral("A/B: ") + name);
    setModal(true);

    view = new ABView(sides_[0], sides_[1], this);
    help = new QLabel(QStringLiteral("Space plays or stops; S switches between the original (A) and the replacement (B) "
                                     "at the same moment."),
                      this);
    help->setObjectName(QStringLiteral("abhelp"));
    help->setWordWrap(true);
    playbutton = new QPushButton(this);
    playbutton->setObjectName(QStringLiteral("playbutton"));
    switchbutton = new QPushButton(this);
    switchbutton->setObjectName(QStringLiteral("switchbutton"));
    closebutton = new QPushButton(QStringLiteral("&Close"), this);
    closebutton->setObjectName(QStringLiteral("closebutton"));
    // Space belongs to the dialog, not to whichever button has the focus.
    for (QPushButton* b : {playbutton, switchbutton, closebutton}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
    }
    connect(playbutton, &QPushButton::clicked, this, [this] { playing_ ? stop() : play(); });
    connect(switchbutton, &QPushButton::clicked, this, &Tabcompare::switchSide);
    connect(closebutton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(playbutton);
    buttons->addWidget(switchbutton);
    buttons->addStretch(1);
    buttons->addWidget(closebutton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view, 1);
    layout->addWidget(help);
    layout->addLayout(buttons);

    timer_ = new QTimer(this);
    timer_->setInterval(30);
    connect(timer_, &QTimer::timeout, this, &Tabcompare::follow);
    showState();
    resize(600, 320);
}

// Resumes where playback stopped. An unset position, or one at or past the heard side's end,
// starts from 0: a position of 3.2 s on a 3.0 s side restarts at 0.
void Tabcompare::play() { startAt(position_.value_or(0.0) >= sides_[heard_].seconds() ? 0.0 : position_.value_or(0.0)); }

void Tabcompare::startAt(double seconds) {
    startedAt_ = std::clamp(seconds, 0.0, sides_[heard_].seconds());
    sound_.playMemory(bytesOf(ab::imageFrom(sides_[heard_], startedAt_)));
    // Read right after playMemory(), so follow() can tell whether a later request took the device.
    request_ = sound_.playback().request;
    playing_ = true;
    position_ = startedAt_;
    timer_->start();
    showState();
}

void Tabcompare::stop() {
    // When nothing is playing, the service is left alone, so closing the dialog does not cut a
    // sound started elsewhere. position_ is kept, so the next play resumes there.
    if (playing_) sound_.stop();
    playing_ = false;
    timer_->stop();
    showState();
}

void Tabcompare::switchSide() {
    if (playing_) follow();  // the moment heard last, as the device tells it
    heard_ = 1 - heard_;
    // startAt() clamps this moment to the new side's length.
    if (playing_) startAt(position_.value_or(0.0));
    showState();
}

void Tabcompare::follow() {
    const SoundService::Playback now = sound_.playback();
    if (now.request != request_ || !now.progress) {
        // Played to its end, or another sound took the device: the next play starts afresh.
        if (now.request == request_) position_.reset();
        playing_ = false;
        timer_->stop();
        showState();
        return;
    }
    // The progress covers the image cut from startedAt_ to the end. Started at 2 s on a 6 s side,
    // a progress of 0.25 gives 2 + 0.25 × 4 = 3 s.
    position_ = startedAt_ + *now.progress * (sides_[heard_].seconds() - startedAt_);
    view->setPosition(position_);
}

void Tabcompare::showState() {
    view->setHeard(heard_);
    view->setPosition(position_);
    playbutton->setText(playing_ ? QStringLiteral("&Stop") : QStringLiteral("&Play"));
    switchbutton->setText(heard_ == 0 ? QStringLiteral("S&witch to B") : QStringLiteral("S&witch to A"));
}

void Tabcompare::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        playing_ ? stop() : play();
        return;
    }
    if (event->key() == Qt::Key_S && event->modifiers() == Qt::NoModifier) {
        switchSide();
        return;
    }
    // Keys pressed with modifiers, and every other key, keep the dialog's usual handling, such as
    // Escape.
    QDialog::keyPressEvent(event);
}

void Tabcompare::done(int result) {
    // Closing the comparison ends what it plays.
    stop();
    QDialog::done(result);
}

} // namespace yp
