#pragma once
// The drawing of a sound's samples: one lane per channel, each with a centre line and, column
// by column, a stroke from the lowest to the highest sample under it. The whole sound fits the
// width; a resize works the columns out again. A play position, when set, is a line across
// every lane at that share of the width.
#include "sound/wavepeaks.hpp"

#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

namespace yp {

class WaveformView : public QWidget {
    Q_OBJECT
public:
    explicit WaveformView(QWidget* parent = nullptr);

    // Draws `samples`; the play position goes.
    void showSamples(wavepeaks::Samples samples);
    // No drawing, and why (a sound that cannot be decoded, or read); empty: nothing shown.
    void showNothing(const QString& reason = {});

    // The play position, a share of the sound 0..1; empty hides it.
    void setPlayPosition(std::optional<double> share);
    std::optional<double> playPosition() const { return position_; }

    // What is drawn: one lane per channel of peaks across the width (empty when no sound is
    // shown), and the reason shown in place of a drawing.
    const std::vector<std::vector<wavepeaks::Peak>>& lanes() const { return lanes_; }
    QString reason() const { return reason_; }
    // The x of the play position line, -1 when hidden.
    int playPositionX() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitToWidth();

    wavepeaks::Samples samples_;
    bool hasSamples_ = false;
    std::vector<std::vector<wavepeaks::Peak>> lanes_;
    QString reason_;
    std::optional<double> position_;
};

} // namespace yp
