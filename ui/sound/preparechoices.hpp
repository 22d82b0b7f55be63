#pragma once
// How a sound coming in is prepared for the game's mix, as the user chooses it beside every way
// sounds come in (the import's file dialog, Convert Audio, the change lists): its loudness
// matched to the sound it replaces, silence trimmed at its ends, a short fade where it starts or
// ends away from zero, a DC offset taken out. What was ticked is remembered between runs; all
// of it starts cleared, so a sound goes in byte for byte until the user asks otherwise.
#include "sound/prepare.hpp"

#include <QWidget>

class QCheckBox;

namespace yp {

class PrepareChoices : public QWidget {
    Q_OBJECT
public:
    // `matching`: whether there is an original to match (a sound replaced); without one the
    // loudness box is not shown.
    explicit PrepareChoices(bool matching, QWidget* parent = nullptr);

    // The choices as ticked.
    prepare::Options options() const;
    // Keeps what is ticked for the next time any of these boxes is shown.
    void remember() const;

    // What the user ticked the last time, as the settings keep it.
    static prepare::Options remembered(bool matching);

signals:
    void changed();

private:
    QCheckBox* matchbox;
    QCheckBox* trimbox;
    QCheckBox* fadebox;
    QCheckBox* dcbox;
    bool matching_;
};

} // namespace yp
