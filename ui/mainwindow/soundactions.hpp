#pragma once
// The main window's sound actions: playing the selected sound, extracting it to a WAV file,
// importing a WAV file over it, and turning any audio file into a WAV the game plays. The
// window owns this part and hands its commands (wavlistDblClick, extractClick, importClick,
// ConvertAudio1Click) to it.

#include <functional>

class QProgressBar;
class QWidget;

namespace yp {

class AppContext;
class Caption;
class SoundList;
class Tpropform;

class SoundActions {
public:
    // `window` is the parent of every box; the displays are the window's own. `properties`
    // gives the properties window, when there is one, so it can follow what plays.
    SoundActions(AppContext& ctx, QWidget* window, Caption* status, QProgressBar* progressbar, SoundList* wavlist,
                 std::function<Tpropform*()> properties);

    void play();
    void extract();
    void importOver();
    void convertAudio();

private:
    AppContext& ctx_;
    QWidget* window_;
    Caption* status_;
    QProgressBar* progressbar_;
    SoundList* wavlist_;
    std::function<Tpropform*()> properties_;
};

} // namespace yp
