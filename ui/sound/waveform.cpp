/*
 * Draws a sound's per-channel peaks and a play position. showSamples keeps the samples and works
 * lanes_ out for the current width through wavepeaks::peaks, which a resize repeats. showNothing
 * drops the samples and keeps only a reason to print. paintEvent divides the height evenly among
 * the channels and strokes each column from its low to its high peak, in one colour left of the
 * play position and another from it onward.
 */
#include "ui/sound/waveform.hpp"

#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace yp {

namespace {

// The colours of the main window's sound list: yellow strokes on black, a dim centre line.
const QColor kBackground(0, 0, 0);
const QColor kStroke(Qt::yellow);
const QColor kPlayed(255, 160, 40);  // what has been heard, left of the play position
const QColor kCentre(58, 106, 88);
const QColor kLaneEdge(40, 60, 52);
const QColor kPosition(Qt::white);
const QColor kText(200, 200, 200);

} // namespace

WaveformView::WaveformView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("waveform"));
    // Every paint fills the whole rect with kBackground first, so Qt need not clear the widget
    // before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void WaveformView::showSamples(wavepeaks::Samples samples) {
    samples_ = std::move(samples);
    hasSamples_ = true;
    reason_.clear();
    // The old position was a share of another sound, so it is dropped.
    position_.reset();
    fitToWidth();
    update();
}

void WaveformView::showNothing(const QString& reason) {
    samples_ = {};
    hasSamples_ = false;
    lanes_.clear();
    reason_ = reason;
    position_.reset();
    update();
}

void WaveformView::setPlayPosition(std::optional<double> share) {
    // The share is clamped before the comparison, so 1.2 and 1.0 count as the same position and
    // cause no second repaint.
    if (share) share = std::clamp(*share, 0.0, 1.0);
    if (share == position_) return;
    position_ = share;
    update();
}

int WaveformView::playPositionX() const {
    if (!position_ || lanes_.empty()) return -1;
    // The last column is width - 1: the end of the sound sits on the right edge, not past it.
    return std::min(width() - 1, int(std::lround(*position_ * width())));
}

void WaveformView::fitToWidth() {
    lanes_ = hasSamples_ ? wavepeaks::peaks(samples_, width()) : std::vector<std::vector<wavepeaks::Peak>>{};
}

void WaveformView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitToWidth();
}

void WaveformView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    if (!hasSamples_) {
        p.setPen(kText);
        p.drawText(rect().adjusted(4, 2, -4, -2), Qt::AlignCenter | Qt::TextWordWrap, reason_);
        return;
    }
    // At least one lane is drawn, so a channel count of 0 does not divide the height by zero.
    const int channels = std::max(1, samples_.channels);
    const double laneHeight = double(height()) / channels;
    for (int c = 0; c < channels; ++c) {
        const double top = c * laneHeight;
        const double half = laneHeight / 2.0;
        const double centre = top + half;
        if (c > 0) {
            p.setPen(kLaneEdge);
            p.drawLine(0, int(top), width() - 1, int(top));
        }
        p.setPen(kCentre);
        p.drawLine(0, int(centre), width() - 1, int(centre));
        // A lane without peaks still gets its edge and centre lines.
        if (std::size_t(c) >= lanes_.size()) continue;
        // Full scale reaches a pixel short of the lane's edges, so lanes never touch.
        const double scale = std::max(0.0, half - 1.0);
        const auto& lane = lanes_[std::size_t(c)];
        const int played = playPositionX();
        for (std::size_t x = 0; x < lane.size(); ++x) {
            p.setPen(int(x) < played ? kPlayed : kStroke);
            // Peaks are clamped to -1..1 so a stroke never leaves its lane; high is subtracted
            // because y grows downward.
            const double high = std::clamp(double(lane[x].high), -1.0, 1.0);
            const double low = std::clamp(double(lane[x].low), -1.0, 1.0);
            const int y1 = int(std::lround(centre - high * scale));
            const int y2 = int(std::lround(centre - low * scale));
            p.drawLine(int(x), y1, int(x), y2);
        }
    }
    // With zero frames, the lanes and centre lines are still drawn, and the note is written over
    // them.
    if (samples_.frames == 0) {
        p.setPen(kText);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("No samples"));
    }
    const int x = playPositionX();
    if (x >= 0) {
        p.setPen(kPosition);
        p.drawLine(x, 0, x, height() - 1);
    }
}

} // namespace yp
