#pragma once
// A/B: the original sound and its replacement heard against each other. Both are drawn one over
// the other on one time scale, each with its loudness and peak; Space plays or stops, and the
// S key (or the Switch button) goes over to the other sound at the same moment of it, so the
// two can be told apart by ear alone.
#include "sound/abcompare.hpp"

#include <QDialog>
#include <QWidget>

#include <cstdint>
#include <optional>

class QLabel;
class QPushButton;
class QTimer;

namespace yp {

class SoundService;

// The drawing of both sounds: A above B, each mixed down to one lane over the time of the
// longer one; the one heard is drawn in full colour, and the play position crosses both.
class ABView : public QWidget {
    Q_OBJECT
public:
    ABView(const ab::Side& a, const ab::Side& b, QWidget* parent = nullptr);

    void setHeard(int side);
    void setPosition(std::optional<double> seconds);
    // The x of the position line, -1 when none is drawn.
    int positionX() const;
    QSize sizeHint() const override { return {520, 220}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ab::Side* sides_[2];
    int heard_ = 0;
    std::optional<double> position_;
};

class Tabcompare : public QDialog {
    Q_OBJECT
public:
    // `name`: the sound compared, for the title.
    Tabcompare(SoundService& sound, const QString& name, ab::Side original, ab::Side replacement,
               QWidget* parent = nullptr);

    // 0 for A (the original), 1 for B (the replacement).
    int heard() const { return heard_; }
    const ab::Side& side(int which) const { return sides_[which]; }
    bool playing() const { return playing_; }
    // Where in the sound heard the listener is, in seconds; none before the first play.
    std::optional<double> position() const { return position_; }

    void play();
    void stop();
    // Over to the other sound; while playing, it goes on from the same moment.
    void switchSide();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void startAt(double seconds);
    void follow();
    void showState();

    SoundService& sound_;
    ab::Side sides_[2];
    int heard_ = 0;
    bool playing_ = false;
    std::optional<double> position_;
    double startedAt_ = 0;          // where the image playing starts, in seconds of its sound
    std::uint64_t request_ = 0;     // the sound service's request of the image playing

    ABView* view;
    QLabel* help;
    QPushButton* playbutton;
    QPushButton* switchbutton;
    QPushButton* closebutton;
    QTimer* timer_;
};

} // namespace yp
