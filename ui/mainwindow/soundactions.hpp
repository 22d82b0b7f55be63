#pragma once
// The main window's sound actions: playing the selected sound, extracting it to a WAV file,
// importing a WAV file over it, and turning any audio file into a WAV the game plays. The
// window owns this part and hands its commands (wavlistDblClick, extractClick, importClick,
// ConvertAudio1Click) to it.

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class QProgressBar;
class QTimer;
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

    // Plays the selected sound; the status says "Playing NAME" until it has ended.
    void play();
    // Stops the sound that plays; the status says "Ready".
    void stop();
    void extract();
    // Imports over the selected sound the WAV chosen in the dialog, or `wav` (dropped on the
    // list) without the dialog; every other question is asked as usual.
    void importOver(std::optional<QString> wav = std::nullopt);
    void convertAudio();

private:
    // Follows the sound the list started until it ends, then says "Ready".
    void watchPlaying();
    AppContext& ctx_;
    QWidget* window_;
    Caption* status_;
    QProgressBar* progressbar_;
    SoundList* wavlist_;
    std::function<Tpropform*()> properties_;
    QTimer* playing_;
    std::uint64_t playRequest_ = 0;
};

} // namespace yp
