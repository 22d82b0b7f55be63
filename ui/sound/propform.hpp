#pragma once
// Wav Properties: the format of the selected sound, read from its WAV header, beside fixed
// captions; the sound's name and internal path; its waveform, with the play position moving
// while the main window plays it; and whether the game plays it. A small tool window that
// stays on top.

#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace yp {

class AppContext;
class WaveformView;
struct SoundDetails;
struct WavRec;

class Tpropform : public QWidget {
    Q_OBJECT
public:
    explicit Tpropform(AppContext& ctx, QWidget* parent = nullptr);

    AppContext& context() const { return ctx_; }

    // The value lines beside ListBox1's captions, in order.
    QStringList infoLines() const;
    // Empties the name, the path and the value list.
    void clearDetails();
    // Shows a sound: its value lines, then an empty line and its length; its name and path.
    void showDetails(const SoundDetails& details);
    // Shows only value lines (those read before a failed read); the name and path stay, and
    // nothing is said of whether the game plays the sound.
    void showValueLines(const std::vector<std::string>& lines);

    // Draws the waveform of the sound `rec` of the fast file at `fflPath`; a sound that cannot
    // be read or decoded shows why instead.
    void showWaveform(const std::string& fflPath, const WavRec& rec);
    // The main window started playing `rec` of `fflPath` as the sound service's request
    // `request`: when that is the sound drawn, the play position follows it until it ends,
    // another sound plays, or the selection changes.
    void soundStarted(const std::string& fflPath, const WavRec& rec, std::uint64_t request);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* selwav;
    QLabel* pathprop;
    QWidget* Panel1;        // holds ListBox1 and infolist side by side as one table; takes no input
    QListWidget* ListBox1;  // the fixed captions "PCM", "Sample Rate:" ... "File Size" beside infolist
    QListWidget* infolist;
    WaveformView* waveform;  // the sound's samples, one lane per channel; below the lists
    QLabel* gameready;      // whether the game plays the sound, and if not why; below the waveform
    QPushButton* BitBtn1;   // "&Close": hides the window
    QPushButton* abbutton;  // "&A/B...": the sound against its original, beside Close

    void FormShow();
    // Opens A/B with the sound drawn and its original from the fast file's backup; says why
    // when there is none to compare.
    void compareWithOriginal();
    void showGameReady(const QString& text);
    void followPlayback();
    void stopFollowing();
    void forgetDrawnSound();

    // The sound drawn, to know whether a sound started is this one.
    std::string drawnPath_;
    std::int64_t drawnOffset_ = -1;
    std::int64_t drawnLength_ = -1;
    // The sound service's request the play position follows, while playTimer_ runs.
    std::uint64_t following_ = 0;
    QTimer* playTimer_;

    AppContext& ctx_;
};

} // namespace yp
